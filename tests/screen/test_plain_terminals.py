"""Terminals that cannot show everything: a locale without UTF-8 gets ASCII
look-alikes for the line characters, and a dumb terminal gets no live drawing,
only the last picture as plain text."""

import unittest

import scenarios
import tallyvane_testing as tt

BOX_GLYPHS = set("┌┐└┘─│╢╟")
CASES = ["complete_3", "template_length_0"]


class PlainTerminalTest(unittest.TestCase):

    def test_locale_without_utf8_gets_ascii_lines(self):
        for name in CASES:
            with self.subTest(scenario=name):
                outcome = scenarios.run(scenarios.BY_NAME[name],
                                        extra_env={"LANG": "C", "LC_ALL": "C"})
                self.assertEqual(outcome.result.returncode,
                                 outcome.scenario.exit_code)
                self.assertFalse(any(byte >= 0x80
                                     for byte in outcome.result.terminal_output),
                                 "bytes beyond ASCII written")
                shown = outcome.result.screen.text_rows()
                problems = []
                for row, (want, got) in enumerate(zip(outcome.picture.text,
                                                      shown), start=1):
                    for column, (w, g) in enumerate(zip(want, got), start=1):
                        fits = (g.isprintable() and g != " "
                                if w in BOX_GLYPHS else g == w)
                        if not fits:
                            problems.append("row %d column %d: want %r, got "
                                            "%r" % (row, column, w, g))
                self.assertEqual(problems, [], "\n".join(problems[:20]))
                self.assertEqual(outcome.result.termios_after,
                                 outcome.result.termios_before)

    def test_dumb_terminal_gets_the_last_picture_as_plain_text(self):
        for name in CASES:
            with self.subTest(scenario=name):
                outcome = scenarios.run(scenarios.BY_NAME[name],
                                        extra_env={"TERM": "dumb"})
                self.assertEqual(outcome.result.returncode,
                                 outcome.scenario.exit_code)
                self.assertNotIn(b"\x1b", outcome.result.terminal_output,
                                 "escape sequences sent to a dumb terminal")
                shown = tt.plain_text(tt.Picture(
                    outcome.result.screen.text_rows(), None))
                self.assertEqual(shown, tt.plain_text(outcome.picture))
                self.assertEqual(outcome.result.termios_after,
                                 outcome.result.termios_before)


if __name__ == "__main__":
    unittest.main()
