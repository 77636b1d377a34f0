"""The Windows program under Wine, through the end-to-end harness: the file
cases of tests/e2e run as they are against tallyvane.exe, and the same
inputs given to the Linux build and to the Windows one must give the same
exit code, messages and bytes.

$TALLYVANE is a wrapper that execs Wine on tallyvane.exe; $TALLYVANE_LINUX,
when set, is the Linux build to compare with.
"""

import os
import pathlib
import signal
import time
import unittest

import tallyvane_testing as tt

# The e2e cases that do not need a keyboard, a locale or POSIX resource
# limits: which files are found, refused and replaced; the framing of the
# table, the template's checks and the short last record; every field; the
# plain picture; a full device; arguments that are no question; 32 runs at
# once; closed standard streams (below). (A file-size limit, RLIMIT_FSIZE,
# kills Wine itself with SIGXFSZ: Windows has no such limit, so that case
# stays in the Linux suite. Windows has no locale to follow: its plain
# picture is always UTF-8, as the console shows glyphs.)
import test_standard_descriptors as descriptors
from test_command_line import EveryOtherCommandLine  # noqa: F401
from test_concurrent_runs import ConcurrentRuns  # noqa: F401
from test_fields import *  # noqa: F401,F403
from test_files import FileNamesInAnyCase, MissingFiles, OrderOfChecks, ReadOnlyFiles  # noqa: F401
from test_framing import GoldenPair, LargeLog, RecordCounts, ShortLastRecord, TemplateChecks  # noqa: F401
from test_picture import *  # noqa: F401,F403
from test_write_failures import OutputOnAFullDevice  # noqa: F401
# The ten runs compared with the Linux build's.
from same_runs import SameAsTheLinuxBuild  # noqa: F401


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


if __name__ == "__main__":
    unittest.main()
