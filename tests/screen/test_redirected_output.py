"""With standard output redirected to a file, the program draws nothing live
and writes its last picture there as plain text."""

import unittest

import scenarios
import terminal_harness as th

# Each kind of end once: a full run, a message that continues on row 21, a
# stop inside the record loop, an abort typed at the keyboard.
CASES = ["complete_3", "template_length_0", "short_last_record",
         "abort_by_esc"]


class RedirectedOutputTest(unittest.TestCase):

    def test_text_written_at_the_end_is_the_terminal_picture(self):
        for name in CASES:
            scenario = scenarios.BY_NAME[name]
            with self.subTest(scenario=name):
                shown = scenarios.run(scenario)
                written = scenarios.run(scenario, stdout_name="picture.txt")
                if shown.problem or written.problem:
                    self.fail(shown.problem or written.problem)
                self.assertEqual(written.result.exit_code, scenario.exit_code)
                text = written.stdout_bytes.decode("utf-8")
                on_terminal = th.plain_text(th.Picture(
                    shown.result.screen.text_rows(), None))
                self.assertEqual(text.splitlines(), on_terminal)
                self.assertEqual(text.splitlines(),
                                 th.plain_text(written.picture))

    def test_nothing_is_drawn_on_the_terminal(self):
        written = scenarios.run(scenarios.BY_NAME["complete_3"],
                                stdout_name="picture.txt")
        if written.problem:
            self.fail(written.problem)
        drawn = [row for row in written.result.screen.text_rows()
                 if row.strip()]
        self.assertEqual(drawn, [])
        self.assertEqual(written.result.termios_after,
                         written.result.termios_before)


if __name__ == "__main__":
    unittest.main()
