"""In a window of 60x20 the picture is clipped, never wrapped or scrolled, and
the last picture is shown as the viewport that ends with the cursor's row, so
that the line telling how the run ended can be read. A window of one to
three rows, too short for both, shows that line on its first row."""

import unittest

import scenarios
import tallyvane_testing as tt

COLUMNS, ROWS = 60, 20
FIRST_ROW_SHOWN = tt.CURSOR_ROW - ROWS + 1  # picture row in window row 1

CASES = ["complete_3", "template_length_0", "abort_by_esc"]


class SmallWindowTest(unittest.TestCase):
    outcomes = []

    @classmethod
    def setUpClass(cls):
        cls.outcomes = [scenarios.run(scenarios.BY_NAME[name],
                                      columns=COLUMNS, rows=ROWS)
                        for name in CASES]

    def check_each_run(self, check):
        for outcome in self.outcomes:
            with self.subTest(scenario=outcome.scenario.name):
                check(outcome)

    def test_last_picture_is_the_viewport_ending_with_row_23(self):
        def check(outcome):
            problems = tt.picture_differences(
                outcome.result.screen, outcome.picture,
                first_row=FIRST_ROW_SHOWN)
            self.assertEqual(problems, [], "\n" + "\n".join(problems))
            self.assertEqual(outcome.result.returncode,
                             outcome.scenario.exit_code)
        self.check_each_run(check)

    def test_nothing_wraps_scrolls_or_runs_past_column_60(self):
        def check(outcome):
            screen = outcome.result.screen
            self.assertEqual((screen.wraps, screen.edge_stacks,
                              screen.scrolls), (0, 0, 0),
                             "wraps, characters stacked in the last column, "
                             "scrolls")
        self.check_each_run(check)

    def test_cursor_shown_in_column_1_on_the_last_row(self):
        def check(outcome):
            screen = outcome.result.screen
            self.assertEqual((screen.cursor.x + 1, screen.cursor.y + 1),
                             (1, tt.CURSOR_ROW - FIRST_ROW_SHOWN + 1))
            self.assertEqual(tt.terminal_state_problems(screen), [])
            self.assertEqual(outcome.result.termios_after,
                             outcome.result.termios_before)
        self.check_each_run(check)


class TinyWindowTest(unittest.TestCase):
    scenario_names = CASES

    def run_scenario(self, name, rows):
        return scenarios.run(scenarios.BY_NAME[name], columns=80, rows=rows)

    def state_problems(self, screen, rows):
        """What the run left changed in the terminal's own state."""
        return tt.terminal_state_problems(screen)

    def test_the_message_row_stays_in_a_window_of_1_to_3_rows(self):
        for rows in (1, 2, 3):
            for name in self.scenario_names:
                with self.subTest(rows=rows, scenario=name):
                    outcome = self.run_scenario(name, rows)
                    screen = outcome.result.screen
                    self.assertEqual(outcome.result.returncode, outcome.scenario.exit_code)
                    problems = tt.picture_differences(screen, outcome.picture,
                                                      first_row=tt.MESSAGE_ROW)
                    self.assertEqual(problems, [], "\n" + "\n".join(problems))
                    # Below the message, where whatever comes next starts.
                    self.assertEqual((screen.cursor.x + 1, screen.cursor.y + 1), (1, rows))
                    self.assertEqual(self.state_problems(screen, rows), [])
                    self.assertEqual((screen.wraps, screen.edge_stacks, screen.scrolls),
                                     (0, 0, 0))


if __name__ == "__main__":
    unittest.main()
