"""The final picture the program prints when it has no terminal at all (no
controlling terminal, stdout a pipe), whole, against the same fixtures the
screen tests read off a terminal: a normal end, an empty log, a missing file,
a stop whose message runs on into the next row and a stop in the record loop."""

import unittest

import tallyvane_testing as tt

# (fixture, files of the run, exit code)
CASES = [
    ("complete_3", {tt.INPUT_NAME: tt.random_log(3), tt.TEMPLATE_NAME: tt.template_bytes()}, 0),
    ("empty_log", {tt.INPUT_NAME: b"", tt.TEMPLATE_NAME: tt.template_bytes()}, 0),
    ("missing_template", {}, 1),
    ("missing_log", {tt.TEMPLATE_NAME: tt.template_bytes()}, 1),
    # 70 characters: the last two land at columns 1 and 2 of row 21, and the
    # box's right frame on row 20 is written over.
    ("template_length_0", {tt.INPUT_NAME: b"", tt.TEMPLATE_NAME: b""}, 2),
    ("short_last_record",
     {tt.INPUT_NAME: tt.random_log(3) + b"\0" * 10, tt.TEMPLATE_NAME: tt.template_bytes()}, 4),
]


class FinalPicture(unittest.TestCase):
    def test_printed_picture_is_the_fixture(self):
        for fixture, files, exit_code in CASES:
            with self.subTest(fixture=fixture):
                result = tt.run(files)
                self.assertEqual(result.returncode, exit_code, result.describe())
                expected = "".join(row + "\n" for row in tt.plain_text(tt.load_picture(fixture)))
                self.assertEqual(result.stdout, expected, "\n" + result.stdout)


if __name__ == "__main__":
    unittest.main()
