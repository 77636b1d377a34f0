"""The commands the documents give their readers, taken from the documents
themselves (README.md, CONTRIBUTING.md, doc/table.md, bench/README.md,
tests/wine/README.md and the manual page): each parses as shell and names
only files, CMake options and package sets that exist, and the manual's
commands for a user's folder do what its text says. (The builds and
package lines are tried in tests/e2e/tools/test_documented_commands.py.)"""

import os
import pathlib
import re
import shutil
import subprocess
import tempfile
import unittest

import tallyvane_testing as tt
from documents import MANUAL, manual_command, manual_examples, shell_blocks, shell_lines
from expected_output import expected_output

# Folders of the source tree that commands name files in.
TREE_PATH = re.compile(r"(?<![\w/.~$-])((?:\.ci|bench|cmake|data|doc|fuzz|scripts|tests|tools)"
                       r"/[\w./-]*\w)")


def declared_cmake_options():
    """The options and cache variables the build declares."""
    sources = [tt.source_path("CMakeLists.txt"), *tt.source_path("cmake").glob("*.cmake")]
    text = "\n".join(path.read_text() for path in sources)
    return (set(re.findall(r"\boption\((\w+)", text)) |
            set(re.findall(r"\bset\((\w+) [^)]*\bCACHE\b", text)))


def package_sets():
    return set(re.findall(r"^\s*\[([\w-]+)\]=", tt.source_path("scripts", "lib.sh").read_text(),
                          re.M))


class WhatTheCommandsName(unittest.TestCase):
    def test_every_shell_block_parses(self):
        blocks = shell_blocks()
        self.assertTrue(any(name == MANUAL for name, _ in blocks))
        for name, text in blocks:
            with self.subTest(document=name, block=text[:60]):
                result = subprocess.run(["bash", "-n"], input=text, capture_output=True,
                                        text=True)
                self.assertEqual((result.returncode, result.stderr), (0, ""))

    def test_every_file_of_the_tree_they_name_exists(self):
        named = {(name, path) for name, line in shell_lines() for path in TREE_PATH.findall(line)}
        self.assertIn(("README.md", "scripts/test.sh"), named)
        for name, path in sorted(named):
            with self.subTest(document=name, path=path):
                self.assertTrue(tt.source_path(path).exists())

    def test_every_cmake_option_they_give_is_one_the_build_has(self):
        declared = declared_cmake_options()
        self.assertIn("TALLYVANE_WERROR", declared)
        given = {(name, option) for name, line in shell_lines() if line.startswith("cmake ")
                 for option in re.findall(r"-D(\w+)=", line)}
        self.assertIn(("README.md", "BUILD_TESTING"), given)
        for name, option in sorted(given):
            with self.subTest(document=name, option=option):
                self.assertTrue(option in declared or option.startswith("CMAKE_") or
                                option == "BUILD_TESTING")

    def test_every_package_set_they_ask_for_is_one_the_scripts_have(self):
        sets = package_sets()
        asked = {(name, wanted) for name, line in shell_lines()
                 for words in re.findall(r"need_packages ([\w -]+)", line)
                 for wanted in words.split()}
        self.assertTrue(asked)
        for name, wanted in sorted(asked):
            with self.subTest(document=name, set=wanted):
                self.assertIn(wanted, sets)


class TrailingByte(unittest.TestCase):
    """A log that is not a whole number of 512-byte records: the table then
    lacks only its end-of-file byte, and the manual page's own command cuts
    the log so that the next run is complete."""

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


class ManualExampleScript(unittest.TestCase):
    """The manual page's example script, run as written but for its two
    paths: the folder of the user log and the installed template."""

    INSTALLED_TEMPLATE = "/usr/share/tallyvane/UL_BLANK.DBF"

    def run_example(self, folder, installed):
        [script] = [block for block in manual_examples() if block.startswith("#!/bin/sh")]
        self.assertIn("cd /srv/bbs ", script)
        self.assertIn(self.INSTALLED_TEMPLATE, script)
        script = script.replace("cd /srv/bbs ", f"cd '{folder}' ").replace(
            self.INSTALLED_TEMPLATE, str(installed))
        bin_folder = folder.parent / "bin"
        bin_folder.mkdir()
        (bin_folder / "tallyvane").symlink_to(os.path.abspath(tt.binary()))
        return subprocess.run(["sh", "-c", script], capture_output=True, text=True,
                              stdin=subprocess.DEVNULL, start_new_session=True, timeout=60,
                              env={**os.environ, "PATH": f"{bin_folder}:{os.environ['PATH']}"})

    def test_it_copies_the_template_only_into_a_folder_without_one(self):
        log = tt.random_log(3, seed=17)
        for present in (None, "UL_BLANK.DBF", "ul_blank.dbf", "Ul_Blank.Dbf"):
            with self.subTest(template=present), tempfile.TemporaryDirectory() as scratch:
                folder = pathlib.Path(scratch, "bbs")
                folder.mkdir()
                (folder / "USERLOG.BBS").write_bytes(log)
                if present:
                    (folder / present).write_bytes(tt.template_bytes())
                installed = pathlib.Path(scratch, "share", "UL_BLANK.DBF")
                installed.parent.mkdir()
                installed.write_bytes(tt.template_bytes())

                result = self.run_example(folder, installed)
                self.assertEqual((result.returncode, result.stdout), (0, "converted\n"),
                                 result.stderr)
                self.assertEqual(sorted(p.name for p in folder.iterdir()),
                                 sorted(["USERLOG.BBS", present or "UL_BLANK.DBF",
                                         "USERLOG.DBF", "convert.log"]))
                self.assertEqual((folder / "USERLOG.DBF").read_bytes(),
                                 expected_output(tt.template_bytes(), log))


if __name__ == "__main__":
    unittest.main()
