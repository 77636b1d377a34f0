"""The command line: --help, -h and /? print the usage, --version the
version, and neither touches a file, the terminal or the screen. A command
line that names files converts them (test_named_files.py); one that cannot
be read stops with exit code 64."""

import re
import unittest

import tallyvane_testing as tt
from tallyvane_testing import EARLIER_OUTPUT
from expected_output import expected_output

QUESTIONS = (["--help"], ["-h"], ["/?"], ["--version"])


def inputs():
    return {"USERLOG.BBS": tt.random_log(3, seed=70), "UL_BLANK.DBF": tt.template_bytes()}


class Questions(unittest.TestCase):
    def test_the_usage_says_what_a_user_needs(self):
        result = tt.run({}, args=["--help"])
        self.assertEqual(result.returncode, 0, result.describe())
        self.assertEqual(result.stderr, "")
        usage = result.stdout
        self.assertTrue(usage.startswith("Usage: tallyvane [-o TABLE] [-t TEMPLATE] [LOG]\n"),
                        usage)
        for needed in ("USERLOG.BBS", "UL_BLANK.DBF", "USERLOG.DBF", "current folder",
                       "-o, --output TABLE", "-t, --template TEMPLATE", "--  ",
                       "share/tallyvane/", "SIGINT", "man tallyvane"):
            self.assertIn(needed, usage)
        codes = re.findall(r"^  (\d+) ", usage, re.MULTILINE)
        self.assertEqual(codes, ["0", "1", "2", "4", "9", "64", "255"])
        for other in (["-h"], ["/?"]):
            self.assertEqual(tt.run({}, args=other).stdout, usage, other)

    def test_the_version_is_the_one_on_the_status_screen(self):
        version = tt.run({}, args=["--version"])
        self.assertEqual(version.returncode, 0, version.describe())
        self.assertEqual(version.stdout, "tallyvane 1.10\n")
        screen = tt.run({})
        self.assertIn("Tallyvane, Version 1.10, ", screen.row(3))

    def test_a_question_touches_no_file_and_not_the_terminal(self):
        for args in QUESTIONS:
            for earlier in (False, True):
                with self.subTest(args=args, earlier_output=earlier):
                    files = inputs()
                    if earlier:
                        files["USERLOG.DBF"] = EARLIER_OUTPUT
                    result = tt.run(files, args=args, terminal=True, screen_on_terminal=True)
                    self.assertEqual(result.returncode, 0, result.describe())
                    self.assertEqual(result.files, files)
                    self.assertEqual(result.entries, sorted(files))
                    self.assertEqual(result.termios_after, result.termios_before)
                    # Only the text, as the terminal shows it: no screen, no
                    # colours, no cursor.
                    shown = tt.run({}, args=args).stdout
                    self.assertEqual(result.terminal_output,
                                     shown.replace("\n", "\r\n").encode())


class OtherCommandLines(unittest.TestCase):
    def test_a_question_anywhere_is_answered_and_a_fault_before_it_is_not(self):
        usage = tt.run({}, args=["--help"]).stdout
        for args, code, stdout in ((["USERLOG.BBS", "-o", "x", "-h"], 0, usage),
                                   (["--version", "--help"], 0, tt.text_lines("tallyvane 1.10\n")),
                                   (["-H", "--help"], 64, ""), (["--HELP"], 64, ""),
                                   (["-v"], 64, "")):
            with self.subTest(args=args):
                files = inputs()
                result = tt.run(files, args=args)
                self.assertEqual(result.returncode, code, result.describe())
                self.assertEqual(result.stdout, stdout)
                self.assertEqual(result.files, files)

    def test_the_log_named_as_it_is_converts_as_without_arguments(self):
        for args in (["USERLOG.BBS"], ["."], ["--", "USERLOG.BBS"]):
            with self.subTest(args=args):
                files = inputs()
                result = tt.run(files, args=args)
                self.assertEqual(result.returncode, 0, result.describe())
                self.assertEqual(result.files["USERLOG.DBF"],
                                 expected_output(tt.template_bytes(), files["USERLOG.BBS"]))
                self.assertEqual(result.message(),
                                 "No Errors: a total of 3 records were output")


if __name__ == "__main__":
    unittest.main()
