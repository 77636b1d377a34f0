"""Every way a run can end, seen in an 80x25 terminal: the whole picture, its
colours, the cursor and the terminal settings left behind."""

import unittest

import scenarios
import tallyvane_testing as tt


class StatusPictureTest(unittest.TestCase):
    outcomes = []

    @classmethod
    def setUpClass(cls):
        cls.outcomes = [scenarios.run(s) for s in scenarios.SCENARIOS]

    def check_each_run(self, check):
        for outcome in self.outcomes:
            with self.subTest(scenario=outcome.scenario.name):
                check(outcome)

    def test_exit_code(self):
        def check(outcome):
            self.assertEqual(outcome.result.returncode,
                             outcome.scenario.exit_code)
        self.check_each_run(check)

    def test_whole_picture_text_and_colours(self):
        def check(outcome):
            problems = tt.picture_differences(outcome.result.screen,
                                              outcome.picture)
            self.assertEqual(problems, [], "\n" + "\n".join(problems))
        self.check_each_run(check)

    def test_cleared_cells_are_blank_on_black(self):
        def check(outcome):
            problems = tt.cleared_cell_differences(outcome.result.screen,
                                                   outcome.picture)
            self.assertEqual(problems, [], "\n" + "\n".join(problems))
        self.check_each_run(check)

    def test_cursor_shown_on_row_23_column_1_and_modes_handed_back(self):
        def check(outcome):
            screen = outcome.result.screen
            self.assertEqual((screen.cursor.x + 1, screen.cursor.y + 1),
                             (1, tt.CURSOR_ROW), "cursor column, row")
            self.assertEqual(tt.terminal_state_problems(screen), [])
        self.check_each_run(check)

    def test_terminal_settings_restored(self):
        def check(outcome):
            self.assertEqual(outcome.result.termios_after,
                             outcome.result.termios_before)
        self.check_each_run(check)

    def test_nothing_wraps_scrolls_or_runs_past_the_edge(self):
        def check(outcome):
            screen = outcome.result.screen
            self.assertEqual((screen.wraps, screen.edge_stacks,
                              screen.scrolls), (0, 0, 0),
                             "wraps, characters stacked in the last column, "
                             "scrolls")
        self.check_each_run(check)


if __name__ == "__main__":
    unittest.main()
