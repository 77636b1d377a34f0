"""The operator's keys and signals, through a pseudo-terminal that is the
program's controlling terminal, and the terminal's settings after every kind
of end."""

import os
import signal
import termios
import time
import unittest

import tallyvane_testing as tt
from expected_output import expected_output, expected_record, header_with_count, user_records

ESC, CTRL_C, ARROW_UP = b"\x1b", b"\x03", b"\x1b[A"
RECORDS = 4


def aborted_output(log, written):
    """Header with the whole count, the records written, no end-of-file byte."""
    records = user_records(log)
    return header_with_count(tt.template_bytes(), len(records)) + b"".join(
        expected_record(r) for r in records[:written])


def raw_enter(attrs):
    """Raw input modes in which Enter stays CR, as while the program runs."""
    tt.raw_input_modes(attrs)
    attrs[0] &= ~termios.ICRNL


class TypedAheadKeys(unittest.TestCase):
    # (label, keys waiting before the start, terminal modes, exit, records written)
    # Two checks per record: before decoding and before encoding it.
    CASES = [
        ("x, y, then Esc", b"xy" + ESC, tt.raw_input_modes, 9, 1),
        ("x, y, then Ctrl-C", b"xy" + CTRL_C, tt.raw_input_modes, 9, 1),
        ("Esc alone", ESC, tt.raw_input_modes, 9, 0),
        ("Ctrl-C alone", CTRL_C, tt.raw_input_modes, 9, 0),
        ("x, then Esc at the encoding check", b"x" + ESC, tt.raw_input_modes, 9, 0),
        ("three keys, then Esc", b"abc" + ESC, tt.raw_input_modes, 9, 1),
        ("an arrow key alone", ARROW_UP, tt.raw_input_modes, 0, RECORDS),
        ("an arrow key is two codes", ARROW_UP + ESC, tt.raw_input_modes, 9, 1),
        ("Home is two codes", b"\x1b[H" + ESC, tt.raw_input_modes, 9, 1),
        ("F1 is two codes", b"\x1bOP" + ESC, tt.raw_input_modes, 9, 1),
        ("Del is two codes", b"\x1b[3~" + ESC, tt.raw_input_modes, 9, 1),
        ("F12 is two codes", b"\x1b[24~" + ESC, tt.raw_input_modes, 9, 1),
        # Alt and a key arrive as ESC and the key: the PC's Alt keys, 0 and a
        # scan code, never an abort.
        ("Alt+x is two codes", b"\x1bx" + ESC, tt.raw_input_modes, 9, 1),
        ("Alt+1 is two codes", b"\x1b1" + ESC, tt.raw_input_modes, 9, 1),
        ("Alt+Enter is two codes", b"\x1b\r" + ESC, raw_enter, 9, 1),
        ("Alt+Enter typed as Esc LF", b"\x1b\r" + ESC, tt.raw_input_modes, 9, 1),
        ("Alt keys alone", b"\x1bx\x1bQ", tt.raw_input_modes, 0, RECORDS),
        ("x, y, Esc typed into a line-mode terminal", b"xy" + ESC, None, 9, 1),
    ]

    def test_keys_are_judged_one_per_check(self):
        log = tt.random_log(RECORDS, seed=41)
        for label, keys, modes, code, written in self.CASES:
            with self.subTest(label):
                result = tt.run({"USERLOG.BBS": log, "UL_BLANK.DBF": tt.template_bytes()},
                                terminal=True, terminal_modes=modes, keys=keys)
                self.assertEqual(result.returncode, code, result.describe())
                self.assertEqual(result.termios_after, result.termios_before)
                output = result.files["USERLOG.DBF"]
                if code == 9:
                    self.assertEqual(result.message(), tt.ABORT_MESSAGE)
                    self.assertEqual(output, aborted_output(log, written))
                    self.assertEqual(result.counter(), str(written) if written else "")
                else:
                    self.assertEqual(result.message(),
                                     f"No Errors: a total of {written} records were output")
                    self.assertEqual(len(output), 4034 + 838 * written)

    def test_keys_come_from_the_controlling_terminal_not_stdin(self):
        log = tt.random_log(RECORDS, seed=43)
        result = tt.run({"USERLOG.BBS": log, "UL_BLANK.DBF": tt.template_bytes()},
                        terminal=True, stdin_from_terminal=False, keys=b"xy" + ESC)
        self.assertEqual(result.returncode, 9, result.describe())
        self.assertEqual(result.files["USERLOG.DBF"], aborted_output(log, 1))
        self.assertEqual(result.termios_after, result.termios_before)

    def test_without_a_controlling_terminal_stdin_gives_no_keys(self):
        log = tt.random_log(RECORDS, seed=44)
        result = tt.run({"USERLOG.BBS": log, "UL_BLANK.DBF": tt.template_bytes()},
                        stdin_data=ESC * 8)
        self.assertEqual(result.returncode, 0, result.describe())
        self.assertEqual(result.files["USERLOG.DBF"],
                         expected_output(tt.template_bytes(), log))

    def test_esc_before_an_empty_log_is_never_read(self):
        result = tt.run({"USERLOG.BBS": b"", "UL_BLANK.DBF": tt.template_bytes()},
                        terminal=True, terminal_modes=tt.raw_input_modes, keys=ESC)
        self.assertEqual(result.returncode, 0, result.describe())
        self.assertEqual(result.message(), "No Errors: a total of 0 records were output")
        self.assertEqual(len(result.files["USERLOG.DBF"]), 4034)
        self.assertEqual(result.termios_after, result.termios_before)


def signal_once_raw(signal_number):
    """Sends the signal as soon as the program has taken the terminal over,
    which is after its signal handling is in place and well before a large
    log is through."""
    def send(process, slave, before):
        deadline = time.monotonic() + 10
        while termios.tcgetattr(slave) == before:
            if process.poll() is not None or time.monotonic() > deadline:
                return  # the test then sees the wrong end
            time.sleep(0.001)
        os.kill(process.pid, signal_number)
    return send


class TerminalRestored(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.large_log = tt.random_log(33000, seed=42)

    def run_on_terminal(self, files, **options):
        result = tt.run(files, terminal=True, **options)
        self.assertIsNotNone(result.termios_before)
        return result

    def test_every_end_gives_back_the_settings_it_found(self):
        template = tt.template_bytes()
        small = {"USERLOG.BBS": tt.random_log(3), "UL_BLANK.DBF": template}
        large = {"USERLOG.BBS": self.large_log, "UL_BLANK.DBF": template}
        cases = [
            # (label, files, keys, while running, expected returncode)
            ("normal end", small, b"", None, 0),
            ("missing template", {"USERLOG.BBS": b""}, b"", None, 1),
            ("wrong template length", {"USERLOG.BBS": b"", "UL_BLANK.DBF": b"x"}, b"", None, 2),
            ("short last record", {"USERLOG.BBS": b"\0" * 700, "UL_BLANK.DBF": template},
             b"", None, 4),
            ("Esc", small, ESC, None, 9),
            ("SIGINT", large, b"", signal_once_raw(signal.SIGINT), 255),
            ("SIGTERM", large, b"", signal_once_raw(signal.SIGTERM), -signal.SIGTERM),
            ("SIGHUP", large, b"", signal_once_raw(signal.SIGHUP), -signal.SIGHUP),
            ("SIGQUIT", large, b"", signal_once_raw(signal.SIGQUIT), -signal.SIGQUIT),
        ]
        for label, files, keys, while_running, code in cases:
            with self.subTest(label):
                result = self.run_on_terminal(files, keys=keys, while_running=while_running)
                self.assertEqual(result.returncode, code, result.describe()[:2000])
                self.assertEqual(result.termios_after, result.termios_before)


if __name__ == "__main__":
    unittest.main()
