"""Runs started with standard input, output or error closed, as some
schedulers start jobs (`tallyvane <&- >&- 2>&-`): the files the run opens must
never take the place of a missing one, or the final picture and any report
would be written into the user log, the template or the table.

A complete conversion and a write failure (FatalStop) must leave the files
exactly as they must be; and while a run holds its files open, the process's
descriptors 0, 1 and 2 must be none of them (Linux's /proc shows them)."""

import os
import pathlib
import resource
import time
import unittest

import tallyvane_testing as tt
from expected_output import (expected_output, expected_record, header_with_count,
                             user_records)

RECORDS = 5
DISK_FULL = "<< ERROR >> The disk seems to be full!!"
# A file-size limit inside the third record: a write failure after two records.
LIMIT = tt.HEADER_SIZE + 2 * tt.DBF_RECORD_SIZE + 400


def closing(descriptors, file_size_limit=None):
    def preexec():
        if file_size_limit is not None:
            resource.setrlimit(resource.RLIMIT_FSIZE, (file_size_limit, file_size_limit))
        for descriptor in descriptors:
            os.close(descriptor)
    return preexec


class ClosedStandardDescriptors(unittest.TestCase):
    CLOSED = [(0,), (1,), (2,), (0, 1, 2)]

    def setUp(self):
        self.log = tt.random_log(RECORDS, seed=33)
        self.template = tt.template_bytes()
        self.inputs = {"USERLOG.BBS": self.log, "UL_BLANK.DBF": self.template}

    def check_files(self, result, table):
        self.assertEqual(result.entries, ["UL_BLANK.DBF", "USERLOG.BBS", "USERLOG.DBF"])
        self.assertEqual(result.files["USERLOG.BBS"], self.log, "the user log changed")
        self.assertEqual(result.files["UL_BLANK.DBF"], self.template, "the template changed")
        self.assertEqual(result.files["USERLOG.DBF"], table)

    def test_a_complete_conversion(self):
        for closed in self.CLOSED:
            with self.subTest(closed=closed):
                result = tt.run(self.inputs, preexec=closing(closed))
                self.assertEqual(result.returncode, 0, result.describe())
                self.check_files(result, expected_output(self.template, self.log))
                if 1 not in closed:
                    self.assertEqual(result.message(),
                                     f"No Errors: a total of {RECORDS} records were output")

    def test_a_write_failure(self):
        two_records = (header_with_count(self.template, RECORDS)
                       + b"".join(expected_record(r) for r in user_records(self.log)[:2]))
        stored = expected_output(self.template, self.log)[:LIMIT]
        self.assertTrue(stored.startswith(two_records))
        for closed in self.CLOSED:
            with self.subTest(closed=closed):
                result = tt.run(self.inputs, preexec=closing(closed, LIMIT))
                self.assertEqual(result.returncode, 4, result.describe())
                self.check_files(result, stored)
                if 1 not in closed:
                    self.assertEqual(result.message(), DISK_FULL)

    def test_no_file_of_the_run_takes_a_standard_descriptor(self):
        # The run is held with its files open: the output is a FIFO that
        # fills after a few records, until the test reads it. Meanwhile the
        # process's own descriptors 0, 1 and 2 must name none of its files.
        log = tt.random_log(200, seed=34)  # far more than a pipe holds
        names = ("USERLOG.BBS", "UL_BLANK.DBF", "USERLOG.DBF")
        for closed in self.CLOSED:
            with self.subTest(closed=closed):
                seen = {}
                table = bytearray()

                def fifo_output(directory):
                    os.mkfifo(directory / "USERLOG.DBF")
                    seen["fifo"] = directory / "USERLOG.DBF"

                def while_running(process, _slave, _before):
                    descriptors = pathlib.Path(f"/proc/{process.pid}/fd")
                    deadline = time.monotonic() + 60
                    while not any(link.endswith("/USERLOG.DBF") for link in links(descriptors)):
                        self.assertLess(time.monotonic(), deadline, "the output never opened")
                        self.assertIsNone(process.poll(), "ended before the output opened")
                        time.sleep(0.005)
                    seen["standard"] = {fd: link_of(descriptors / str(fd))
                                        for fd in (0, 1, 2)}
                    with open(seen["fifo"], "rb") as fifo:
                        table.extend(fifo.read())

                result = tt.run({"USERLOG.BBS": log, "UL_BLANK.DBF": self.template},
                                prepare=fifo_output, preexec=closing(closed),
                                while_running=while_running)
                self.assertEqual(result.returncode, 0, result.describe())
                for fd, target in seen["standard"].items():
                    for name in names:
                        self.assertFalse(target.endswith("/" + name),
                                         f"descriptor {fd} is {target}")
                    if fd in closed:
                        self.assertEqual(target, "/dev/null")
                self.assertEqual(result.files, {"USERLOG.BBS": log, "UL_BLANK.DBF": self.template})
                self.assertTrue(bytes(table) == expected_output(self.template, log),
                                "the table read from the FIFO differs")


def link_of(descriptor):
    try:
        return os.readlink(descriptor)
    except FileNotFoundError:
        return "(closed)"


def links(descriptors):
    found = []
    for entry in descriptors.iterdir():
        try:
            found.append(os.readlink(entry))
        except OSError:  # closed meanwhile
            pass
    return found

if __name__ == "__main__":
    unittest.main()
