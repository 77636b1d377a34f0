"""Writes the system refuses: a file-size limit reached at chosen places, and
an output that is /dev/full."""

import os
import resource
import unittest

import tallyvane_testing as tt
from expected_output import expected_output

DISK_FULL = "<< ERROR >> The disk seems to be full!!"
RECORDS = 5


def size_limit(limit):
    # As `ulimit -f` in a shell sets it: SIGXFSZ keeps its default action, so
    # the program must not die of it but see a refused write.
    def preexec():
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return preexec


class FileSizeLimit(unittest.TestCase):
    # (where the limit falls, the limit in bytes, complete records written)
    CASES = [
        ("inside the header", 2000, None),
        ("at the header's end", tt.HEADER_SIZE, 0),
        ("inside the first record", tt.HEADER_SIZE + 100, 0),
        ("inside the third record", tt.HEADER_SIZE + 838 * 2 + 400, 2),
        ("at the second record's end", tt.HEADER_SIZE + 838 * 2, 2),
        ("at the end-of-file byte", tt.HEADER_SIZE + 838 * RECORDS, RECORDS),
    ]

    def test_a_refused_write_reports_a_full_disk_and_keeps_what_was_stored(self):
        log = tt.random_log(RECORDS, seed=21)
        complete = expected_output(tt.template_bytes(), log)
        for where, limit, written in self.CASES:
            with self.subTest(where):
                result = tt.run({"USERLOG.BBS": log, "UL_BLANK.DBF": tt.template_bytes()},
                                preexec=size_limit(limit))
                self.assertEqual(result.returncode, 4, result.describe())
                self.assertEqual(result.message(), DISK_FULL)
                self.assertEqual(result.files["USERLOG.DBF"], complete[:limit])
                if written is None:  # still copying the header
                    self.assertEqual(result.row(12)[12:70].strip(), "")
                else:
                    self.assertEqual(result.row(16)[12:41], "Currently converting record #")
                    self.assertEqual(result.counter(), str(written) if written else "")


class OutputOnAFullDevice(unittest.TestCase):
    def test_dev_full_as_the_output_reports_a_full_disk(self):
        if not os.path.exists("/dev/full"):
            self.skipTest("no /dev/full on this system")
        result = tt.run(
            {"USERLOG.BBS": tt.random_log(2), "UL_BLANK.DBF": tt.template_bytes()},
            prepare=lambda directory: os.symlink("/dev/full", directory / "USERLOG.DBF"))
        self.assertEqual(result.returncode, 4, result.describe())
        self.assertEqual(result.message(), DISK_FULL)
        self.assertEqual(result.links, {"USERLOG.DBF": "/dev/full"})


if __name__ == "__main__":
    unittest.main()
