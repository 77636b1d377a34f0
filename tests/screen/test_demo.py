"""The demo in an 80x25 window: the program's picture stays whole on the
screen, and the two closing lines below it say where the program and the
table are."""

import os
import pathlib
import re
import shutil
import stat
import tempfile
import unittest

import tallyvane_testing as tt


class DemoTest(unittest.TestCase):

    def test_the_picture_stays_and_the_closing_lines_fit(self):
        source = os.environ["TALLYVANE_SOURCE_DIR"]
        program = tt.binary()
        # A short scratch parent: the demo's folder is named in its last line.
        scratch_parent = tempfile.mkdtemp(prefix="tv-")
        self.addCleanup(shutil.rmtree, scratch_parent)
        workdir = tt.WorkDir()
        self.addCleanup(workdir.cleanup)
        wrapper = workdir.file("demo")
        workdir.write("demo", ("#!/bin/sh\nexec bash '%s/scripts/demo.sh'\n"
                               % source).encode())
        os.chmod(wrapper, stat.S_IRWXU)

        result = tt.run_in_terminal(workdir.path, program=wrapper, extra_env={
            "TALLYVANE": program, "TMPDIR": scratch_parent,
            "HOME": scratch_parent + "/elsewhere"})
        self.assertEqual(result.returncode, 0)
        screen = result.screen
        # The first closing line names the program: in full with the command
        # when that fits, else the program alone (the checkout's folder, and
        # so that line's length, is not the test's to choose).
        path = os.path.realpath(program)
        run_line = "Your own folder: cd /path/to/bbs && " + path
        if len(run_line) > 79:
            run_line = "The program: " + path
        if len(run_line) > 79:
            self.skipTest("the checkout's path is too long for one line")
        self.assertEqual((screen.scrolls, screen.wraps), (0, 0))
        rows = [row.rstrip() for row in screen.text_rows()]
        self.assertEqual(rows[0], "┌" + "─" * 78 + "┐")
        self.assertIn("No Errors: a total of", rows[19])
        self.assertEqual(rows[22], run_line)
        closing = re.fullmatch(r"Exit code 0; the table: (\S+)", rows[23])
        self.assertIsNotNone(closing, rows[23])
        table = pathlib.Path(closing.group(1))
        self.assertEqual(table.name, "USERLOG.DBF")
        self.assertEqual(table.parent.parent, pathlib.Path(scratch_parent))
        self.assertGreater(table.stat().st_size, 4034)
        self.assertEqual(rows[24], "")


if __name__ == "__main__":
    unittest.main()
