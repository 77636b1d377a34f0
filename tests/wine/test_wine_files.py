"""The Windows program under Wine, through the end-to-end harness: the file
cases of tests/e2e run as they are against tallyvane.exe, and the same
inputs given to the Linux build and to the Windows one must give the same
exit code, messages and bytes.

$TALLYVANE is a wrapper that execs Wine on tallyvane.exe; $TALLYVANE_LINUX,
when set, is the Linux build to compare with.
"""

import os
import pathlib
import shlex
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

import tallyvane_testing as tt

# The e2e cases that do not need a keyboard, a locale or POSIX resource
# limits: which files are found, refused and replaced; the framing of the
# table, the template's checks and the short last record; every field; the
# plain picture; a full device; the command line and the files it names;
# 32 runs at once; closed standard streams (below); a log that grows during
# the run, a pipe or a device as the log or the template, and a log of 2^32
# records. (A file-size limit, RLIMIT_FSIZE,
# kills Wine itself with SIGXFSZ: Windows has no such limit, so that case
# stays in the Linux suite. Windows has no locale to follow: its plain
# picture is always UTF-8, as the console shows glyphs.)
import test_standard_descriptors as descriptors
from test_command_line import OtherCommandLines  # noqa: F401
from test_concurrent_runs import ConcurrentRuns  # noqa: F401
from test_fields import *  # noqa: F401,F403
from test_files import FileNamesInAnyCase, MissingFiles, OrderOfChecks, ReadOnlyFiles  # noqa: F401
from test_huge_logs import RefusedHugeLogs  # noqa: F401
from test_odd_inputs import GrowingLog, NotARegularFile  # noqa: F401
from test_framing import GoldenPair, LargeLog, RecordCounts, ShortLastRecord, TemplateChecks  # noqa: F401
from test_named_files import (DosEndOfFileMark, Messages, NamedFiles,  # noqa: F401
                              NeverOverAnInput, UsageErrors)
import test_named_files as named
from test_picture import *  # noqa: F401,F403
from test_write_failures import OutputOnAFullDevice  # noqa: F401
# The runs compared with the Linux build's.
from same_runs import SameAsTheLinuxBuild  # noqa: F401


def windows_program():
    """The emulator and tallyvane.exe, as the wrapper $TALLYVANE runs them."""
    wrapper = pathlib.Path(tt.binary()).read_text()
    return shlex.split(wrapper.splitlines()[-1])[1:3]


def windows_path(path):
    """A path of the build machine as Windows names it, on Wine's drive Z:."""
    return "Z:" + str(path).replace("/", "\\")


class WindowsUsage(unittest.TestCase):
    def test_the_usage_text_speaks_of_windows(self):
        result = tt.run({}, args=["--help"])
        self.assertEqual(result.returncode, 0, result.describe())
        usage = result.stdout
        self.assertTrue(usage.startswith("Usage: tallyvane [-o TABLE] [-t TEMPLATE] [LOG]\r\n"))
        for needed in ("UL_BLANK.DBF beside tallyvane.exe", "255  interrupted by Ctrl-Break",
                       "tallyvane.exe -o D:\\tables E:\\BBS1", "tallyvane.txt", "  64   "):
            self.assertIn(needed, usage)
        for unix_only in ("/usr/share", "share/tallyvane", "cmake --install", "SIGINT",
                          "man tallyvane", "~/"):
            self.assertNotIn(unix_only, usage)


class WindowsPaths(unittest.TestCase):
    def test_backslashes_and_drive_letters(self):
        data = named.log()
        files = {"archive/userlog.bbs": data, "archive/UL_BLANK.DBF": tt.template_bytes(),
                 "tables/.keep": b""}
        result = tt.run(files, args=lambda d: ["-o", windows_path(d / "tables"),
                                               windows_path(d / "archive")])
        self.assertEqual(result.returncode, 0, result.describe())
        self.assertEqual(result.tree["tables/USERLOG.DBF"], named.table_of(data))
        relative = tt.run(files, args=["archive\\userlog.bbs", "-otables\\bbs1.dbf"])
        self.assertEqual(relative.returncode, 0, relative.describe())
        self.assertEqual(relative.tree["tables/bbs1.dbf"], named.table_of(data))

    def test_the_line_on_standard_error_names_the_windows_path_as_given(self):
        seen = {}

        def args(directory):
            seen["archive"] = windows_path(directory / "BBS1")
            return [seen["archive"]]

        result = tt.run({"BBS1/UL_BLANK.DBF": tt.template_bytes()}, args=args)
        self.assertEqual(result.returncode, 1, result.describe())
        self.assertEqual(result.message(), '<< ERROR >> Unable to find file "USERLOG.BBS"')
        self.assertEqual(result.stderr,
                         f'tallyvane: Unable to find file "{seen["archive"]}\\USERLOG.BBS"\n')


class InstalledTemplate(unittest.TestCase):
    """The ZIP's layout: the template beside tallyvane.exe is the installed
    one; the build folder holds none."""

    def setUp(self):
        directory = tempfile.TemporaryDirectory(prefix="tallyvane-installed-")
        self.addCleanup(directory.cleanup)
        self.top = pathlib.Path(directory.name)
        self.data = named.log()
        self.bbs = self.top / "bbs"
        self.bbs.mkdir()
        (self.bbs / "USERLOG.BBS").write_bytes(self.data)

    def run_program(self, program, *args):
        emulator, _ = windows_program()
        return subprocess.run([emulator, str(program), *args], cwd=self.bbs,
                              capture_output=True, stdin=subprocess.DEVNULL,
                              start_new_session=True, timeout=120)

    def test_found_beside_the_program_and_not_from_the_build_folder(self):
        _, built = windows_program()
        folder = self.top / "tallyvane-1.10-windows-x86_64"
        folder.mkdir()
        shutil.copy(built, folder / "tallyvane.exe")
        (folder / "UL_BLANK.DBF").write_bytes(tt.template_bytes())
        for args in ([], [windows_path(self.bbs)]):
            with self.subTest(args=args):
                result = self.run_program(folder / "tallyvane.exe", *args)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual((self.bbs / "USERLOG.DBF").read_bytes(),
                                 named.table_of(self.data))
                (self.bbs / "USERLOG.DBF").unlink()
        result = self.run_program(built)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(result.stderr, b'tallyvane: Unable to find file "UL_BLANK.DBF"\n')
        self.assertEqual(sorted(os.listdir(self.bbs)), ["USERLOG.BBS"])


@unittest.skipUnless(os.geteuid() != 0 or shutil.which("chattr"),
                     "root needs chattr to make a folder that cannot be written")
class ReadOnlyArchive(named.ReadOnlyArchive):
    """Wine's prefix belongs to whoever runs the tests, so the program cannot
    run as another user: as root the archive's folder is made immutable
    instead (chattr +i), which root cannot write either."""

    def setUp(self):
        super().setUp()
        if os.geteuid() == 0:
            os.chown(self.tables, 0, 0)
            made = subprocess.run(["chattr", "+i", self.archive], capture_output=True)
            if made.returncode != 0:
                self.skipTest(f"chattr +i failed: {made.stderr.decode().strip()}")
            self.addCleanup(subprocess.run, ["chattr", "-i", self.archive])

    def run_program(self, args, cwd):
        return subprocess.run([tt.binary(), *args], cwd=cwd, capture_output=True,
                              stdin=subprocess.DEVNULL, timeout=120)


class ClosedStandardStreams(descriptors.ClosedStandardDescriptors):
    """A complete conversion with standard input, output or error closed.
    Left out: the write failure, made by a file-size limit that kills Wine
    itself, and the look at the process's descriptors, which under Wine are
    Wine's own, not the program's handles."""

    test_a_write_failure = None
    test_no_file_of_the_run_takes_a_standard_descriptor = None


class TheBreak(unittest.TestCase):
    """`kill -INT` reaches the program through the wrapper, which execs Wine,
    as a Ctrl-C event from outside: the platform's break, exit 255."""

    def test_sigint_during_the_run_ends_it_with_255(self):
        log = tt.random_log(33000, seed=5)

        def interrupt_once_converting(process, slave, before):
            directory = pathlib.Path(f"/proc/{process.pid}/cwd").resolve()
            deadline = time.monotonic() + 30
            output = directory / "USERLOG.DBF"
            while not (output.exists() and output.stat().st_size > tt.HEADER_SIZE):
                if process.poll() is not None or time.monotonic() > deadline:
                    return  # the test then sees the wrong end
                time.sleep(0.005)
            os.kill(process.pid, signal.SIGINT)

        result = tt.run({"USERLOG.BBS": log, "UL_BLANK.DBF": tt.template_bytes()},
                        while_running=interrupt_once_converting)
        self.assertEqual(result.returncode, 255, result.describe()[:2000])
        output = result.files["USERLOG.DBF"]
        # Stopped inside the record loop: whole records so far, no end byte.
        self.assertLess(len(output), tt.TEMPLATE_SIZE + tt.DBF_RECORD_SIZE * 33000)
        self.assertEqual(result.stdout, "")
        # Standard output is no console: the log says what ended the run.
        self.assertEqual(result.stderr, "tallyvane: stopped by Ctrl-C; USERLOG.DBF holds "
                                        f"{tt.records_in_table(output)} records\n")


if __name__ == "__main__":
    unittest.main()
