"""A terminal shared with other programs: a key check that never waits,
whatever another program sets on the terminal during the run; with stdout a
pipe (a pager, tee) the terminal left alone and no key read; and a run ended
by a signal, with stdout no terminal, saying so on standard error."""

import os
import signal
import termios
import time
import unittest

import tallyvane_testing as tt
from expected_output import expected_output

ESC, CTRL_C = b"\x1b", b"\x03"
WAIT_SECONDS = 10


def wait_for(condition, process):
    """Polls `condition` every millisecond while the program runs; False
    when it ended first or the wait ran out."""
    deadline = time.monotonic() + WAIT_SECONDS
    while not condition():
        if process.poll() is not None or time.monotonic() > deadline:
            return False
        time.sleep(0.001)
    return True


class KeyCheckNeverWaits(unittest.TestCase):
    # What another program (`stty -F`, a pager that starts late) sets on the
    # terminal once the run has taken it: reads would wait for a key.
    def set_vmin_1(attrs):
        attrs[6][termios.VMIN] = 1

    def set_line_mode(attrs):
        attrs[3] |= termios.ICANON

    CASES = [("VMIN 1, as less sets it", set_vmin_1),
             ("line mode back on", set_line_mode)]

    def test_the_run_goes_on_to_its_end(self):
        log = bytes(20000 * tt.USER_RECORD_SIZE)
        for label, change in self.CASES:
            with self.subTest(label):
                def meddle(process, slave, before):
                    self.assertTrue(wait_for(lambda: termios.tcgetattr(slave) != before, process),
                                    "the run never took the terminal")
                    attrs = termios.tcgetattr(slave)
                    change(attrs)
                    termios.tcsetattr(slave, termios.TCSANOW, attrs)

                result = tt.run({tt.INPUT_NAME: log, tt.TEMPLATE_NAME: tt.template_bytes()},
                                terminal=True, while_running=meddle, timeout=30)
                self.assertEqual(result.returncode, 0, result.describe())
                self.assertEqual(result.message(), tt.summary_line(20000))
                self.assertEqual(result.files[tt.OUTPUT_NAME],
                                 expected_output(tt.template_bytes(), log))


class StdoutAPipe(unittest.TestCase):
    def test_the_terminal_is_never_changed_and_no_key_is_read(self):
        changes = []

        def watch(process, slave, before):
            while process.poll() is None:
                if termios.tcgetattr(slave) != before:
                    changes.append(termios.tcgetattr(slave))
                time.sleep(0.0005)

        log = tt.random_log(3000, seed=60)
        files = {tt.INPUT_NAME: log, tt.TEMPLATE_NAME: tt.template_bytes()}
        result = tt.run(files, terminal=True, stdout_pipe=True,
                        terminal_modes=tt.raw_input_modes, keys=b"x" + ESC,
                        while_running=watch)
        self.assertEqual(result.returncode, 0, result.describe())
        self.assertEqual(changes, [])
        self.assertEqual(result.termios_after, result.termios_before)
        self.assertEqual(result.files[tt.OUTPUT_NAME], expected_output(tt.template_bytes(), log))
        self.assertEqual(result.message(), tt.summary_line(3000))
        self.assertNotIn("\x1b", result.stdout)

    def test_ctrl_c_on_the_terminal_is_the_break(self):
        log = tt.SparseLog(tt.ENDLESS_RECORDS)
        self.addCleanup(log.cleanup)

        # The line discipline, with its signal keys on, makes it SIGINT.
        result = tt.run({tt.TEMPLATE_NAME: tt.template_bytes()}, prepare=log.prepare,
                        terminal=True, stdout_pipe=True,
                        keys_when=(lambda: log.table_size() > tt.HEADER_SIZE, CTRL_C))
        self.assertEqual(result.returncode, 255, result.describe())
        records = tt.records_in_table(result.files[tt.OUTPUT_NAME])
        self.assertGreater(records, 0)
        self.assertEqual(result.stderr,
                         f"tallyvane: stopped by SIGINT; USERLOG.DBF holds {records} "
                         f"record{'' if records == 1 else 's'}\n")


class SignalLine(unittest.TestCase):
    # (signal, exit code: negative where the signal itself ends the process)
    CASES = [(signal.SIGINT, 255), (signal.SIGTERM, -signal.SIGTERM),
             (signal.SIGHUP, -signal.SIGHUP), (signal.SIGQUIT, -signal.SIGQUIT)]

    def test_a_run_ended_by_a_signal_says_so_on_stderr(self):
        for signum, code in self.CASES:
            name = signal.Signals(signum).name
            with self.subTest(name):
                log = tt.SparseLog(tt.ENDLESS_RECORDS)
                self.addCleanup(log.cleanup)

                def send(process, slave, before):
                    self.assertTrue(wait_for(lambda: log.table_size() > tt.HEADER_SIZE,
                                             process))
                    os.kill(process.pid, signum)

                result = tt.run({tt.TEMPLATE_NAME: tt.template_bytes()}, prepare=log.prepare,
                                while_running=send)
                self.assertEqual(result.returncode, code, result.describe())
                table = result.files[tt.OUTPUT_NAME]
                records = tt.records_in_table(table)
                self.assertEqual((len(table) - tt.HEADER_SIZE) % tt.DBF_RECORD_SIZE, 0)
                # qemu-user, running a cross build's program, adds a line of
                # its own on a signal that dumps core.
                stderr = "".join(line for line in result.stderr.splitlines(keepends=True)
                                 if not line.startswith("qemu: "))
                self.assertEqual(stderr,
                                 f"tallyvane: stopped by {name}; USERLOG.DBF holds {records} "
                                 f"record{'' if records == 1 else 's'}\n")


if __name__ == "__main__":
    unittest.main()
