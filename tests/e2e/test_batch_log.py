"""Runs whose standard output is not a terminal, as under cron or CI: the
final picture as text, and the run's one message, whole, as one line on
standard error; under a locale without UTF-8 the picture is plain ASCII."""

import os
import unittest

import tallyvane_testing as tt

LINE_PREFIX = "tallyvane: "


def complete():
    return {"USERLOG.BBS": tt.random_log(3, seed=80), "UL_BLANK.DBF": tt.template_bytes()}


def changed_template():
    template = bytearray(tt.template_bytes())
    template[20] += 88  # a reserved header byte: only the sum changes
    return bytes(template)


class MessageLine(unittest.TestCase):
    # (label, files, read-only names, keys on the terminal, exit, message,
    #  whether the picture shows it after the error prefix)
    def cases(self):
        expected_sum = tt.expected_template_checksum()
        return [
            ("complete", complete(), [], b"", 0,
             "No Errors: a total of 3 records were output", False),
            ("missing template", {}, [], b"", 1, 'Unable to find file "UL_BLANK.DBF"', True),
            ("template of 0 bytes", {"USERLOG.BBS": b"", "UL_BLANK.DBF": b""}, [], b"", 2,
             "UL_BLANK.DBF is incorrect length, should be 4034, but is 0", True),
            ("changed template", {"USERLOG.BBS": b"", "UL_BLANK.DBF": changed_template()},
             [], b"", 2,
             f"UL_BLANK.DBF checksum is invalid, should be {expected_sum}, "
             f"but is {(expected_sum + 88) & 0xFFFF}", True),
            ("short last record", {**complete(), "USERLOG.BBS": tt.random_log(2) + b"\x1a\x1a"},
             [], b"", 4, "Program Error: Tried to read beyond eof", True),
            ("read-only output", {**complete(), "USERLOG.DBF": b"old"}, ["USERLOG.DBF"], b"",
             4, "File access denied: USERLOG.DBF", True),
            ("Esc", complete(), [], b"\x1b", 9, "Abort requested by user......", False),
        ]

    def test_the_message_is_one_whole_line_on_standard_error(self):
        for label, files, read_only, keys, code, message, prefixed in self.cases():
            with self.subTest(label):
                result = tt.run(files, read_only=read_only, terminal=bool(keys),
                                terminal_modes=tt.raw_input_modes, keys=keys)
                self.assertEqual(result.returncode, code, result.describe())
                self.assertEqual(result.stderr, LINE_PREFIX + message + "\n")
                # The picture is as it always was, the message wrapped in it
                # where it is long.
                self.assertEqual(result.message(), (tt.ERROR_PREFIX if prefixed else "") + message)

    def test_a_log_of_both_streams_ends_with_the_line(self):
        result = tt.run({}, preexec=lambda: os.dup2(1, 2))
        self.assertEqual(result.returncode, 1, result.describe())
        lines = result.stdout.splitlines()
        self.assertEqual(lines[-1], LINE_PREFIX + 'Unable to find file "UL_BLANK.DBF"')
        self.assertIn("Errors / Status", "\n".join(lines[:-1]))

    def test_no_line_when_standard_output_is_a_terminal(self):
        for term in ("xterm-256color", "dumb"):
            with self.subTest(TERM=term):
                result = tt.run({}, terminal=True, screen_on_terminal=True, env={"TERM": term})
                self.assertEqual(result.returncode, 1, result.describe())
                self.assertIn(b"Unable to find file", result.terminal_output)
                self.assertNotIn(LINE_PREFIX.encode(), result.terminal_output)


class PlainPictureCharacters(unittest.TestCase):
    LOOK_ALIKES = {"┌": "+", "┐": "+", "└": "+", "┘": "+", "─": "-", "│": "|",
                   "╢": "+", "╟": "+"}

    def test_without_utf8_the_picture_is_ascii_look_alikes(self):
        files = complete()
        utf8 = tt.run(files)
        # None: no locale variable at all.
        for locale in ("C", "POSIX", None):
            with self.subTest(locale=locale):
                ascii_run = tt.run(files, env={"LANG": locale, "LC_ALL": locale})
                self.assertEqual(ascii_run.returncode, 0, ascii_run.describe())
                self.assertTrue(ascii_run.stdout.isascii(), ascii_run.stdout)
                expected = "".join(self.LOOK_ALIKES.get(c, c) for c in utf8.stdout)
                self.assertEqual(ascii_run.stdout, expected)
                self.assertEqual(ascii_run.row(1), "+" + "-" * 78 + "+")
                self.assertEqual(ascii_run.stderr, utf8.stderr)

    def test_a_utf8_locale_keeps_the_box_characters(self):
        # The name decides, not the host's locale files: the last two name
        # locales that no host has installed.
        for env in ({}, {"LC_ALL": None, "LANG": "en_US.utf8"},
                    {"LC_ALL": None, "LC_CTYPE": "UTF-8", "LANG": "C"},
                    {"LC_ALL": "xx_YY.UTF-8"}):
            with self.subTest(env=env):
                result = tt.run(complete(), env=env)
                self.assertEqual(result.row(1), "┌" + "─" * 78 + "┐", result.describe())


if __name__ == "__main__":
    unittest.main()
