"""A window resized during a run is redrawn whole at the next frame: a
terminal that lost its picture in the resize gets all of it back."""

import unittest

import scenarios
import tallyvane_testing as tt

# (window at the start, window after the resize)
CASES = [((72, 22), (80, 25)),   # grown to the full picture
         ((80, 25), (60, 20))]   # shrunk: the end shows the last rows


class ResizeTest(unittest.TestCase):

    def test_resized_window_gets_the_whole_picture_back(self):
        for start, end in CASES:
            with self.subTest(start=start, end=end):
                session = scenarios.start_long_run(self, *start, hold=True)
                self.assertTrue(session.stop(),
                                "the run ended before its output was held")
                self.assertTrue(session.screen.cursor.hidden,
                                "cursor shown while the run draws")
                session.resize(*end)
                session.screen.lose_contents()
                session.resume()
                result = session.finish()

                columns, rows = end
                first_row = max(1, tt.CURSOR_ROW - rows + 1)
                self.assertEqual(result.returncode, 0)
                problems = tt.picture_differences(
                    result.screen, tt.load_picture(scenarios.LONG_RUN_FIXTURE),
                    first_row=first_row)
                self.assertEqual(problems, [], "\n" + "\n".join(problems))
                self.assertEqual((result.screen.cursor.x + 1,
                                  result.screen.cursor.y + 1),
                                 (1, tt.CURSOR_ROW - first_row + 1))
                self.assertEqual(tt.terminal_state_problems(result.screen),
                                 [])
                self.assertEqual(result.termios_after, result.termios_before)


if __name__ == "__main__":
    unittest.main()
