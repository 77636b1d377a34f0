"""With standard output redirected to a file, the program draws nothing live
and writes its last picture there as plain text; its message goes to
standard error as one line."""

import unittest

import scenarios
import tallyvane_testing as tt

# Each kind of end once: a full run and one of an empty log, a missing
# file, a message that continues on row 21, a stop inside the record loop,
# an abort typed at the keyboard.
CASES = ["complete_3", "empty_log", "missing_template", "template_length_0",
         "short_last_record", "abort_by_esc"]


class RedirectedOutputTest(unittest.TestCase):

    def test_text_written_at_the_end_is_the_terminal_picture(self):
        for name in CASES:
            scenario = scenarios.BY_NAME[name]
            with self.subTest(scenario=name):
                shown = scenarios.run(scenario)
                written = scenarios.run(scenario, stdout_name="picture.txt")
                self.assertEqual(written.result.returncode, scenario.exit_code)
                text = written.stdout_bytes.decode("utf-8")
                on_terminal = tt.plain_text(tt.Picture(
                    shown.result.screen.text_rows(), None))
                self.assertEqual(text.splitlines(), on_terminal)
                self.assertEqual(text.splitlines(),
                                 tt.plain_text(written.picture))

    def test_only_the_message_line_reaches_the_terminal(self):
        # Standard error is still the terminal: it shows the run's one line,
        # and nothing is drawn.
        written = scenarios.run(scenarios.BY_NAME["complete_3"],
                                stdout_name="picture.txt")
        drawn = [row.rstrip() for row in written.result.screen.text_rows()
                 if row.strip()]
        self.assertEqual(drawn, ["tallyvane: No Errors: a total of 3 records "
                                 "were output"])
        self.assertNotIn(b"\x1b", written.result.terminal_output)
        self.assertEqual(written.result.termios_after,
                         written.result.termios_before)


if __name__ == "__main__":
    unittest.main()
