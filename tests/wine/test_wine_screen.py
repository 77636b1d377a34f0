"""The Windows program under Wine in an 80x25 pseudo-terminal: every way a
run can end must leave the picture of the same fixtures as the Linux
build's, with its colours, the cursor shown on row 23 and the terminal's
settings as they were, and keys typed ahead must be judged as on Linux.

Wine shows the console on the terminal itself, and gives the cells of the
console's default colours, light grey (7) on black (0), the terminal's
default colours: those are read as 7 and 0 here.

Wine's console, a process of its own, puts the terminal's settings back
just after the program has ended, not before: the harness waits a moment
for it (reading the terminal meanwhile, since the console may still be
writing) before it reads the settings.
"""

import os
import signal
import termios
import time
import unittest

import scenarios
import tallyvane_testing as tt
import test_small_window as small_window
import test_status_pictures as pictures
# The last pictures as tmux shows them, as they are: tmux reads the colours
# of its own accord.
from test_tmux import TmuxPictureTest  # noqa: F401

WINE_DEFAULT_FOREGROUND = 7
WINE_DEFAULT_BACKGROUND = 0
SETTINGS_WAIT_SECONDS = 2


def _reap_and_wait_for_the_settings(reap):
    def reap_then_wait(session, flags=os.WNOHANG):
        running = session._status is None
        ended = reap(session, flags)
        if ended and running and session.slave >= 0:
            deadline = time.monotonic() + SETTINGS_WAIT_SECONDS
            while (termios.tcgetattr(session.slave) != session.termios_before
                   and time.monotonic() < deadline):
                session._read_available(0.01)
        return ended
    return reap_then_wait


tt.TerminalSession._reap = _reap_and_wait_for_the_settings(tt.TerminalSession._reap)

# Wine's console takes keys typed ahead of the run from the terminal only
# about 0.1 s after the program starts, when a short run is over: those
# scenarios run below on a long log.
SHORT_RUNS = [s for s in scenarios.SCENARIOS if not s.typed]


def read_defaults_as_pc_colours(screen):
    for y in range(screen.lines):
        row = screen.buffer[y]
        for x in range(screen.columns):
            char = row[x]
            fg = WINE_DEFAULT_FOREGROUND if char.fg == "default" else char.fg
            bg = WINE_DEFAULT_BACKGROUND if char.bg == "default" else char.bg
            row[x] = char._replace(fg=fg, bg=bg)


class WineStatusPictureTest(pictures.StatusPictureTest):
    @classmethod
    def setUpClass(cls):
        cls.outcomes = [scenarios.run(s) for s in SHORT_RUNS]
        for outcome in cls.outcomes:
            if outcome.result is not None:
                read_defaults_as_pc_colours(outcome.result.screen)


class WineSmallWindowTest(small_window.SmallWindowTest):
    @classmethod
    def setUpClass(cls):
        # The scenarios without keys typed ahead (see SHORT_RUNS).
        cls.outcomes = [scenarios.run(scenarios.BY_NAME[name], columns=small_window.COLUMNS,
                                      rows=small_window.ROWS)
                        for name in small_window.CASES if not scenarios.BY_NAME[name].typed]
        for outcome in cls.outcomes:
            if outcome.result is not None:
                read_defaults_as_pc_colours(outcome.result.screen)


class WineTinyWindowTest(small_window.TinyWindowTest):
    # The scenarios without keys typed ahead (see SHORT_RUNS).
    scenario_names = [name for name in small_window.CASES if not scenarios.BY_NAME[name].typed]

    def run_scenario(self, name, rows):
        outcome = super().run_scenario(name, rows)
        read_defaults_as_pc_colours(outcome.result.screen)
        return outcome

    def state_problems(self, screen, rows):
        # Wine's console, not the program, sends the terminal its colours, and
        # it sends none for the attribute that the program hands back to the
        # console at its end. In a window of one row the last cells it draws
        # are the message's, and on a machine of two cores it is seen to leave
        # the terminal in their colour every time; the cursor and the modes
        # are still checked.
        problems = super().state_problems(screen, rows)
        if rows == 1:
            problems = [p for p in problems if not p.startswith("colours left set")]
        return problems


class TheBreakOnTheConsole(unittest.TestCase):
    """`kill -INT` reaches Wine's console as a Ctrl-C event: the break ends
    the run with 255 and hands back the cursor, the colours and the
    terminal's settings, with the picture left on screen."""

    LAYOUT_ROWS = 11  # the title box and the top of the " Progress " box

    def test_sigint_restores_the_console_and_ends_with_255(self):
        session = scenarios.start_long_run(self, tt.SCREEN_COLUMNS, tt.SCREEN_ROWS, hold=True)
        self.assertTrue(session.stop(), "the run ended before its output was held")
        self.assertTrue(session.screen.cursor.hidden, "cursor shown while the run draws")
        os.kill(session.pid, signal.SIGINT)  # delivered once it goes on
        session.resume()
        result = session.finish()
        read_defaults_as_pc_colours(result.screen)
        self.assertEqual(result.returncode, 255)
        self.assertEqual(result.termios_after, result.termios_before)
        self.assertEqual(tt.terminal_state_problems(result.screen), [])
        problems = tt.picture_differences(result.screen,
                                          tt.load_picture(scenarios.LONG_RUN_FIXTURE),
                                          rows=self.LAYOUT_ROWS)
        self.assertEqual(problems, [], "\n" + "\n".join(problems))


class TypedAheadKeys(unittest.TestCase):
    """Keys typed before a long run: Esc stops it wherever Wine hands the keys
    over, other keys (arrows and function keys are two codes each) do not.
    Which check judges which key is the unit tests' part (key events decoded
    as the terminal's bytes are, and the abort check one key at a time)."""

    RECORDS = scenarios.LONG_RUN_RECORDS
    # (label, keys typed ahead, exit code)
    CASES = [
        ("Esc", b"\x1b", 9),
        ("two letters, then Esc", b"ab\x1b", 9),
        ("an arrow key, then Esc", b"\x1b[A\x1b", 9),
        ("F12, then Esc", b"\x1b[24~\x1b", 9),
        ("an arrow key alone", b"\x1b[B", 0),
    ]

    def run_typed(self, keys):
        workdir = tt.WorkDir()
        self.addCleanup(workdir.cleanup)
        workdir.write(tt.TEMPLATE_NAME, tt.template_bytes())
        log = tt.random_log(self.RECORDS)
        workdir.write(tt.INPUT_NAME, log)
        result = tt.run_in_terminal(workdir.path, typed=keys)
        read_defaults_as_pc_colours(result.screen)
        with open(workdir.file("USERLOG.DBF"), "rb") as f:
            return result, f.read()

    def test_esc_stops_the_run_and_other_keys_do_not(self):
        for label, keys, code in self.CASES:
            with self.subTest(label):
                result, output = self.run_typed(keys)
                self.assertEqual(result.returncode, code)
                screen = result.screen
                if code == 0:
                    picture = tt.load_picture(scenarios.LONG_RUN_FIXTURE)
                    written = self.RECORDS
                else:
                    counter = "".join(screen.cell(x, 16).data for x in range(43, 51)).strip()
                    written = int(counter or "0")
                    self.assertLess(written, self.RECORDS)
                    picture = aborted_picture(self.RECORDS, written)
                problems = (tt.picture_differences(screen, picture)
                            + tt.cleared_cell_differences(screen, picture))
                self.assertEqual(problems, [], "\n" + "\n".join(problems))
                self.assertEqual((screen.cursor.x + 1, screen.cursor.y + 1), (1, tt.CURSOR_ROW))
                self.assertEqual(tt.terminal_state_problems(screen), [])
                self.assertEqual(result.termios_after, result.termios_before)
                # The records the counter shows, and after a stop no end byte.
                end = 1 if code == 0 else 0
                self.assertEqual(len(output), tt.HEADER_SIZE + 838 * written + end)


class KeysTypedDuringTheRun(unittest.TestCase):
    """Keys typed while a long run draws: Esc stops it with the abort message.
    Wine leaves the terminal's signal keys on, so Ctrl-C typed there is a
    SIGINT to Wine, which the program gets as a Ctrl-C event: the break."""

    def type_during_a_long_run(self, key):
        session = scenarios.start_long_run(self, tt.SCREEN_COLUMNS, tt.SCREEN_ROWS)
        os.write(session.master, key)
        result = session.finish()
        read_defaults_as_pc_colours(result.screen)
        self.assertEqual(result.termios_after, result.termios_before)
        self.assertEqual(tt.terminal_state_problems(result.screen), [])
        return result

    def test_esc_stops_the_run_where_it_is(self):
        result = self.type_during_a_long_run(b"\x1b")
        self.assertEqual(result.returncode, 9)
        screen = result.screen
        counter = "".join(screen.cell(x, 16).data for x in range(43, 51)).strip()
        written = int(counter or "0")
        self.assertLess(written, scenarios.LONG_RUN_RECORDS)
        picture = aborted_picture(scenarios.LONG_RUN_RECORDS, written)
        problems = tt.picture_differences(screen, picture)
        self.assertEqual(problems, [], "\n" + "\n".join(problems))
        self.assertEqual((screen.cursor.x + 1, screen.cursor.y + 1), (1, tt.CURSOR_ROW))

    def test_ctrl_c_is_the_break_under_wine(self):
        result = self.type_during_a_long_run(b"\x03")
        self.assertEqual(result.returncode, 255)


def aborted_picture(users, written):
    """The abort fixture with the user count and the record counter of a run
    of `users` records stopped after `written`."""
    picture = tt.load_picture("abort_after_one_record")
    text, colours = list(picture.text), list(picture.colours)
    line = "There are %d users in the TBBS userlog file" % users
    text[11] = text[11][:12] + line.ljust(58) + text[11][70:]
    colours[11] = colours[11][:12] + "W" * len(line) + "." * (58 - len(line)) + colours[11][70:]
    counter = str(written) if written else ""
    text[15] = text[15][:42] + counter.ljust(8) + text[15][50:]
    return tt.Picture(text, colours)


if __name__ == "__main__":
    unittest.main()
