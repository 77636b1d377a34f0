"""The commands the documents give their readers, taken from the documents
themselves. A log that is not a whole number of 512-byte records: the table
then lacks only its end-of-file byte, and the manual page's own command cuts
the log so that the next run is complete."""

import re
import subprocess
import unittest

import tallyvane_testing as tt
from expected_output import expected_output

# The escapes of the manual page's examples, and the characters they stand for.
ROFF_ESCAPES = {r"\-": "-", r"\e": "\\", r"\(aq": "'", r"\(dq": '"', r"\&": ""}


def manual_examples():
    """The lines of the manual page's examples (.EX to .EE), as printed."""
    source = tt.source_path("doc", "tallyvane.1").read_text()
    lines = []
    for block in re.findall(r"^\.EX\n(.*?)^\.EE$", source, re.S | re.M):
        for line in block.splitlines():
            for escape, character in ROFF_ESCAPES.items():
                line = line.replace(escape, character)
            lines.append(line)
    return lines


def manual_command(starting_with):
    """The one line of the manual page's examples that starts with the given words."""
    lines = [line.strip() for line in manual_examples() if line.strip().startswith(starting_with)]
    if len(lines) != 1:
        raise AssertionError(f"the manual page has {len(lines)} lines starting {starting_with!r}")
    return lines[0]


class TrailingByte(unittest.TestCase):
    def test_the_table_lacks_only_its_end_and_the_manuals_fix_completes_it(self):
        command = manual_command("truncate -s")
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
