"""Inputs that are not what they seem: a user log that grows while it is
read, a log or a template that is a pipe or a device, and a folder that may
be entered but not listed."""

import os
import resource
import stat
import struct
import unittest

import tallyvane_testing as tt
from tallyvane_testing import EARLIER_OUTPUT, ERROR_PREFIX
from expected_output import expected_record, user_records

ON_WINDOWS = tt.binary().endswith("wine-tallyvane")
# A cross build's program runs under qemu-user, which needs descriptors of
# its own.
EMULATED = "TALLYVANE_EMULATOR" in os.environ


def record_count(table):
    return struct.unpack_from("<I", table, tt.RECORD_COUNT_OFFSET)[0]


class GrowingLog(unittest.TestCase):
    """A board still online adds callers while the export runs."""

    FIRST, ADDED = 60000, 1000

    def test_the_header_states_every_record_the_table_holds(self):
        log = bytes(self.FIRST * tt.USER_RECORD_SIZE)
        added = tt.random_log(self.ADDED, seed=70)
        state = {}

        def prepare(directory):
            state["log"] = directory / tt.INPUT_NAME

        def append_once_converting(process, slave, before):
            table = state["log"].with_name(tt.OUTPUT_NAME)
            while process.poll() is None:
                if table.exists() and table.stat().st_size > tt.HEADER_SIZE:
                    with open(state["log"], "ab") as f:
                        f.write(added)
                    return

        result = tt.run({tt.INPUT_NAME: log, tt.TEMPLATE_NAME: tt.template_bytes()},
                        prepare=prepare, while_running=append_once_converting)
        total = self.FIRST + self.ADDED
        self.assertEqual(result.returncode, 0, result.describe())
        table = result.files[tt.OUTPUT_NAME]
        self.assertEqual(len(table), tt.TEMPLATE_SIZE + tt.DBF_RECORD_SIZE * total,
                         "the run ended before the records were added")
        self.assertEqual(record_count(table), total)
        self.assertEqual(result.message(), tt.summary_line(total))
        # The count line keeps the number it showed when the log was counted.
        self.assertEqual(result.row(12)[12:].rstrip().removesuffix("\u2502").rstrip(),
                         tt.user_count_line(self.FIRST))
        last = table[-1 - tt.DBF_RECORD_SIZE:-1]
        self.assertEqual(last, expected_record(user_records(added)[-1]))


class NotARegularFile(unittest.TestCase):
    """The size of a pipe or a device says nothing of its records: refused
    before the table is touched."""

    def fifo(name):
        return lambda directory: os.mkfifo(directory / name)

    def link(name, target):
        return lambda directory: os.symlink(target, directory / name)

    # (label, the file made, which of the two it is)
    CASES = [
        ("a named pipe as the log", fifo(tt.INPUT_NAME), tt.INPUT_NAME),
        ("/dev/null as the log", link(tt.INPUT_NAME, "/dev/null"), tt.INPUT_NAME),
        ("/dev/zero as the log", link(tt.INPUT_NAME, "/dev/zero"), tt.INPUT_NAME),
        ("a named pipe as the template", fifo(tt.TEMPLATE_NAME), tt.TEMPLATE_NAME),
        ("/dev/zero as the template", link(tt.TEMPLATE_NAME, "/dev/zero"), tt.TEMPLATE_NAME),
    ]

    def test_refused_as_access_denied_and_the_table_kept(self):
        for label, make, name in self.CASES:
            with self.subTest(label):
                files = {tt.INPUT_NAME: tt.random_log(2), tt.TEMPLATE_NAME: tt.template_bytes(),
                         tt.OUTPUT_NAME: EARLIER_OUTPUT}
                del files[name]
                result = tt.run(files, prepare=make, timeout=30)
                self.assertEqual(result.returncode, 4, result.describe())
                self.assertEqual(result.message(), f"{ERROR_PREFIX}File access denied: {name}")
                self.assertEqual(result.files, files)

    def test_standard_input_as_the_log_through_a_link(self):
        # zcat log.gz | tallyvane, with USERLOG.BBS a link to /dev/stdin.
        files = {tt.TEMPLATE_NAME: tt.template_bytes(), tt.OUTPUT_NAME: EARLIER_OUTPUT}
        result = tt.run(files, prepare=NotARegularFile.link(tt.INPUT_NAME, "/dev/stdin"),
                        stdin_data=tt.random_log(20), timeout=30)
        self.assertEqual(result.returncode, 4, result.describe())
        self.assertEqual(result.message(), f"{ERROR_PREFIX}File access denied: USERLOG.BBS")
        self.assertEqual(result.files, files)


@unittest.skipIf(ON_WINDOWS, "Wine runs only as the owner of its prefix, and needs many descriptors")
class UnlistableFolder(unittest.TestCase):
    """Existence is asked of the exact name first; the folder is listed only
    for the same name in another case."""

    NOBODY = 65534

    def test_a_folder_of_mode_300_is_converted(self):
        # As its owner, who may enter it and create in it, but not list it.
        # Root lists any folder, so the run is made as another user.
        log = tt.random_log(3)
        files = {tt.INPUT_NAME: log, tt.TEMPLATE_NAME: tt.template_bytes()}
        as_root = os.geteuid() == 0

        def prepare(directory):
            if as_root:
                for path in [directory, *directory.iterdir()]:
                    os.chown(path, self.NOBODY, self.NOBODY)
            os.chmod(directory, stat.S_IWUSR | stat.S_IXUSR)

        def become_the_owner():
            if as_root:
                os.setgroups([])
                os.setgid(self.NOBODY)
                os.setuid(self.NOBODY)

        def listable_again(directory):
            os.chmod(directory, stat.S_IRWXU)

        result = tt.run(files, prepare=prepare, preexec=become_the_owner,
                        before_collect=listable_again)
        self.assertEqual(result.returncode, 0, result.describe())
        self.assertEqual(result.message(), tt.summary_line(3))
        self.assertEqual(len(result.files[tt.OUTPUT_NAME]), tt.TEMPLATE_SIZE + 3 * tt.DBF_RECORD_SIZE)

    @unittest.skipIf(EMULATED, "the emulator needs descriptors of its own")
    def test_without_a_descriptor_to_list_with_the_open_says_so(self):
        # Standard input, output and error and the keyboard's terminal take
        # the four descriptors allowed.
        def four_descriptors():
            resource.setrlimit(resource.RLIMIT_NOFILE, (4, 4))

        files = {tt.INPUT_NAME: tt.random_log(3), tt.TEMPLATE_NAME: tt.template_bytes()}
        result = tt.run(files, preexec=four_descriptors, terminal=True)
        self.assertEqual(result.returncode, 4, result.describe())
        self.assertEqual(result.message(), ERROR_PREFIX + "Too many files open")


if __name__ == "__main__":
    unittest.main()
