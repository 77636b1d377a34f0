"""What the README tells a user about a log that is not a whole number of
512-byte records holds: the table then lacks only its end-of-file byte, and
the README's own command cuts the log so that the next run is complete."""

import subprocess
import unittest

import tallyvane_testing as tt
from expected_output import expected_output


def readme_command(starting_with):
    """The one line of the README that starts with the given words."""
    lines = [line.strip() for line in tt.source_path("README.md").read_text().splitlines()
             if line.strip().startswith(starting_with)]
    if len(lines) != 1:
        raise AssertionError(f"README.md has {len(lines)} lines starting {starting_with!r}")
    return lines[0]


class TrailingByte(unittest.TestCase):
    def test_the_table_lacks_only_its_end_and_the_readme_fix_completes_it(self):
        command = readme_command("truncate -s")
        for tail in (b"\x1a", b"\x1a" * 511):
            with self.subTest(tail=len(tail)):
                whole = tt.random_log(4, seed=90)
                files = {"USERLOG.BBS": whole + tail, "UL_BLANK.DBF": tt.template_bytes()}
                complete = expected_output(tt.template_bytes(), whole)

                failed = tt.run(files)
                self.assertEqual(failed.returncode, 4, failed.describe())
                self.assertEqual(failed.message(),
                                 "<< ERROR >> Program Error: Tried to read beyond eof")
                self.assertEqual(failed.files["USERLOG.DBF"], complete[:-1])

                fixed = tt.run(files, prepare=lambda directory: subprocess.run(
                    ["bash", "-c", command], cwd=directory, check=True))
                self.assertEqual(fixed.returncode, 0, fixed.describe())
                self.assertEqual(fixed.files["USERLOG.BBS"], whole)
                self.assertEqual(fixed.files["USERLOG.DBF"], complete)


if __name__ == "__main__":
    unittest.main()
