"""The manual page, doc/tallyvane.1: clean under groff's and mandoc's
checkers, and holding what a reader of tallyvane(1) looks for. (Its field
table is checked against the generator by a unit test.)"""

import re
import subprocess
import tempfile
import textwrap
import unittest

import tallyvane_testing as tt

PAGE = tt.source_path("doc", "tallyvane.1")
SECTIONS = ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "FILES", "ENVIRONMENT",
            "THE TABLE", "READING THE TABLE", "EXAMPLES", "WINDOWS", "IN A BROWSER",
            "SEE ALSO"]


def run(args):
    return subprocess.run(args, capture_output=True, text=True, timeout=60)


def rendered(*options):
    result = run(["groff", "-man", "-Tutf8", "-P", "-cbou", *options, str(PAGE)])
    assert result.returncode == 0, result.stderr
    return result.stdout


def section(text, name):
    """The body of one top-level section of the rendered page."""
    match = re.search(rf"^{re.escape(name)}\n(.*?)(?=^\S)", text, re.S | re.M)
    assert match, f"no section {name}"
    return match.group(1)


class ManualPage(unittest.TestCase):
    def test_groff_warns_of_nothing(self):
        for options in ([], ["-rW1"]):
            with self.subTest(options=options):
                result = run(["groff", "-man", "-ww", "-z", *options, str(PAGE)])
                self.assertEqual((result.returncode, result.stderr), (0, ""))

    def test_mandoc_lint_finds_nothing(self):
        result = run(["mandoc", "-T", "lint", str(PAGE)])
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))

    def test_it_has_the_sections_a_reader_looks_for(self):
        headings = re.findall(r"^(\S.*)$", rendered(), re.M)[1:-1]  # no header, footer
        self.assertEqual(headings, SECTIONS)

    def test_every_exit_status_is_listed(self):
        listed = re.findall(r"^ {7}(\d+)\s", section(rendered(), "EXIT STATUS"), re.M)
        self.assertEqual(listed, ["0", "1", "2", "4", "9", "64", "255"])

    def test_the_options_are_in_the_synopsis_and_explained(self):
        page = rendered()
        self.assertIn("tallyvane [-o TABLE] [-t TEMPLATE] [LOG]", section(page, "SYNOPSIS"))
        options = section(page, "OPTIONS")
        for option in ("LOG", "-o TABLE, --output TABLE", "-t TEMPLATE, --template TEMPLATE",
                       "--", "--help, -h, /?", "--version", "exit status 64"):
            self.assertIn(option, options)

    def test_the_windows_wording_tells_of_windows_only(self):
        """The ZIP's tallyvane.txt is the page rendered with -rW1."""
        unix, windows = rendered(), rendered("-rW1")
        headings = re.findall(r"^(\S.*)$", windows, re.M)[1:-1]
        self.assertEqual(headings, SECTIONS)
        for unix_only in ("/usr/share/tallyvane", "cmake --install", "SIGINT", "cron(8)",
                          "#!/bin/sh", "/dev/null", "man -l", "ls | ", "grep(1)", "~/tables"):
            self.assertNotIn(unix_only, windows)
        for needed in ("UL_BLANK.DBF beside tallyvane.exe", "Interrupted by Ctrl-Break.",
                       "@echo off", "for /d %%b in (E:\\*) do (",
                       "tallyvane.exe -o D:\\tables E:\\BBS1", "exit status 64"):
            self.assertIn(needed, windows)
        self.assertIn("/usr/share/tallyvane/UL_BLANK.DBF", unix)
        self.assertNotIn("@echo off\n           mkdir", unix)

    def test_the_example_script_is_valid_shell(self):
        example = section(rendered(), "EXAMPLES")
        start = example.rindex("\n", 0, example.index("#!/bin/sh")) + 1
        script = textwrap.dedent(example[start:])
        self.assertTrue(script.startswith("#!/bin/sh\n"), script)
        self.assertIn("\ncase $? in\n", script)
        with tempfile.NamedTemporaryFile("w", suffix=".sh") as file:
            file.write(script)
            file.flush()
            result = run(["sh", "-n", file.name])
        self.assertEqual((result.returncode, result.stderr), (0, ""))


if __name__ == "__main__":
    unittest.main()
