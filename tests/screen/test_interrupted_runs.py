"""A run ended from outside by a signal still hands the terminal back as it
found it, and the last picture stays on screen."""

import os
import signal
import unittest

import scenarios
import tallyvane_testing as tt

LAYOUT_ROWS = 11  # the title box and the top of the " Progress " box

# (signal, exit code: negative where the signal itself ends the process)
CASES = [(signal.SIGINT, 255),   # the platform's own break handling
         (signal.SIGTERM, -signal.SIGTERM)]


class InterruptedRunTest(unittest.TestCase):

    def test_terminal_restored_after_a_signal(self):
        for signum, exit_code in CASES:
            with self.subTest(signal=signal.Signals(signum).name):
                session = scenarios.start_long_run(
                    self, tt.SCREEN_COLUMNS, tt.SCREEN_ROWS, hold=True)
                self.assertTrue(session.stop(),
                                "the run ended before its output was held")
                os.kill(session.pid, signum)  # delivered once it goes on
                session.resume()
                result = session.finish()
                self.assertEqual(result.returncode, exit_code)
                self.assertEqual(result.termios_after, result.termios_before)
                screen = result.screen
                self.assertEqual(tt.terminal_state_problems(screen), [])
                problems = tt.picture_differences(
                    screen, tt.load_picture(scenarios.LONG_RUN_FIXTURE),
                    rows=LAYOUT_ROWS)
                self.assertEqual(problems, [], "\n" + "\n".join(problems))


if __name__ == "__main__":
    unittest.main()
