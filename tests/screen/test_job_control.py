"""Job control: a run stopped from the shell gives the terminal back as it
found it while it is stopped, and takes it again, with the whole picture
repainted, when it is continued; a run started in the background waits
until it is brought to the front before it takes the terminal."""

import os
import pathlib
import signal
import termios
import time
import unittest

import scenarios
import tallyvane_testing as tt

ESC = b"\x1b"
WAIT_SECONDS = 10

# Stand-ins for an interactive shell with job control, so that the run is a
# job as a shell starts it: not orphaned, so that the system stops it. Each
# writes the job's process id to job.pid, waits until the test has written
# the file "go", brings the job to the front and ends with its exit code.
# Started in the background:
IN_THE_BACKGROUND = """#!/bin/bash
set -m
"$TALLYVANE" &
echo $! > job.pid
until [ -e go ]; do sleep 0.01; done
fg %1 > /dev/null
"""
# Started in the front; it goes on when the job stops:
IN_FRONT = """#!/bin/bash
set -m
"$TALLYVANE" &
echo $! > job.pid
fg %1 > /dev/null
until [ -e go ]; do sleep 0.01; done
fg %1 > /dev/null
"""


def process_state(pid):
    """The state letter of /proc/PID/stat ("T" when stopped); None once gone."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0]
    except (FileNotFoundError, ProcessLookupError):
        return None


def wait_until(condition):
    deadline = time.monotonic() + WAIT_SECONDS
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.005)
    return True


def read_pid(path):
    if not os.path.exists(path):
        return None
    with open(path) as f:
        text = f.read()
    return int(text) if text.endswith("\n") else None


class JobControlTest(unittest.TestCase):

    def check_whole_picture(self, screen, picture):
        problems = (tt.picture_differences(screen, picture)
                    + tt.cleared_cell_differences(screen, picture))
        self.assertEqual(problems, [], "\n" + "\n".join(problems))
        self.assertEqual(tt.terminal_state_problems(screen), [])

    def start_job(self, workdir, script, typed=b""):
        """Runs `script` as the shell in a window; the session and the job's pid."""
        shell = workdir.file("shell.sh")
        workdir.write("shell.sh", script.encode())
        os.chmod(shell, 0o755)
        session = tt.TerminalSession(workdir.path, typed=typed, program=shell)
        self.addCleanup(session.close)
        pid_file = workdir.file("job.pid")
        self.assertTrue(wait_until(lambda: read_pid(pid_file) is not None))
        return session, read_pid(pid_file)

    def wait_stopped(self, session, job):
        self.assertTrue(wait_until(lambda: process_state(job) in ("T", None)))
        self.assertEqual(process_state(job), "T", "the job did not stop")
        while session._read_available(0.2):
            pass

    def test_stopped_and_continued_the_run_has_its_keyboard_and_picture(self):
        workdir = tt.WorkDir()
        self.addCleanup(workdir.cleanup)
        workdir.write(tt.TEMPLATE_NAME, tt.template_bytes())
        log = tt.SparseLog(tt.ENDLESS_RECORDS)
        self.addCleanup(log.cleanup)
        log.prepare(pathlib.Path(workdir.path))
        session, job = self.start_job(workdir, IN_FRONT)
        self.assertTrue(session.pump_until(lambda screen: log.table_size() > tt.HEADER_SIZE
                                           and scenarios.title_shown(screen)))

        os.kill(job, signal.SIGTSTP)
        self.wait_stopped(session, job)
        # While stopped the shell has its terminal as it was, cursor shown.
        self.assertEqual(termios.tcgetattr(session.slave), session.termios_before)
        self.assertEqual(tt.terminal_state_problems(session.screen), [])
        # The shell writes over the picture; an Esc typed now waits in the
        # terminal's line until the run is back in front.
        session.screen.lose_contents()
        os.write(session.master, ESC)
        workdir.write("go", b"")
        result = session.finish()

        self.assertEqual(result.returncode, 9)
        counter = result.screen.text_rows()[tt.COUNTER_ROW - 1][tt.COUNTER_COLUMN - 1:][:8]
        with open(workdir.file(tt.OUTPUT_NAME), "rb") as table:
            written = tt.records_in_table(table.read())
        self.assertEqual(counter.rstrip(), str(written))
        self.check_whole_picture(result.screen, tt.load_picture("abort_endless", count=counter))
        self.assertEqual(result.termios_after, result.termios_before)

    def test_started_in_the_background_it_waits_for_the_front(self):
        scenario = scenarios.BY_NAME["abort_by_esc"]
        workdir = tt.WorkDir()
        self.addCleanup(workdir.cleanup)
        scenario.prepare(workdir)
        session, job = self.start_job(workdir, IN_THE_BACKGROUND, typed=scenario.typed)
        self.wait_stopped(session, job)
        self.assertFalse(scenarios.title_shown(session.screen), "drawn from the background")
        self.assertEqual(termios.tcgetattr(session.slave), session.termios_before)

        workdir.write("go", b"")
        result = session.finish()
        self.assertEqual(result.returncode, scenario.exit_code)
        self.check_whole_picture(result.screen, tt.load_picture(scenario.fixture))
        self.assertEqual(result.termios_after, result.termios_before)


if __name__ == "__main__":
    unittest.main()
