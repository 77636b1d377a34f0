"""The commands the documents give their readers, taken from the documents
themselves (README.md, CONTRIBUTING.md, doc/table.md, bench/README.md,
tests/wine/README.md and the manual page): each parses as shell and names
only files, CMake options and package sets that exist, and the manual's
commands for a user's folder, and the loop over many archives, do what
their text says. (The builds and
package lines are tried in tests/e2e/tools/test_documented_commands.py.)"""

import os
import pathlib
import re
import shutil
import subprocess
import tempfile
import unittest

import tallyvane_testing as tt
from documents import MANUAL, manual_examples, shell_blocks, shell_lines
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


def readme_block(after_heading):
    """The first sh block of the README after the given heading."""
    text = tt.source_path("README.md").read_text()
    start = text.index(after_heading)
    return re.search(r"^```sh\n(.*?)^```$", text[start:], re.S | re.M).group(1)


def manual_loop():
    """The manual page's loop over many archives."""
    [loop] = [block for block in manual_examples() if block.startswith("mkdir -p ~/tables")]
    return loop


class ManyArchives(unittest.TestCase):
    """The README's and the manual page's loop over a folder of archives, run
    as written but for the folder: one table each, and the failed log named
    by its path."""

    def test_the_loop_converts_each_archive_and_names_the_one_that_failed(self):
        for label, loop in (("README", readme_block("### Converting many archives")),
                            ("manual page", manual_loop())):
            with self.subTest(label), tempfile.TemporaryDirectory() as top:
                top = pathlib.Path(top)
                logs = {"BBS1": tt.random_log(3, seed=31), "BBS2": tt.random_log(5, seed=32)}
                cdrom = top / "cdrom"
                for name, log in logs.items():
                    (cdrom / name).mkdir(parents=True)
                    (cdrom / name / "userlog.bbs").write_bytes(log)
                    (cdrom / name / "UL_BLANK.DBF").write_bytes(tt.template_bytes())
                (cdrom / "BBS3").mkdir()  # a folder without a log
                (cdrom / "BBS3" / "UL_BLANK.DBF").write_bytes(tt.template_bytes())
                programs = top / "bin"
                programs.mkdir()
                os.symlink(os.path.abspath(tt.binary()), programs / "tallyvane")
                self.assertIn("/media/cdrom/", loop)
                script = loop.replace("/media/cdrom", str(cdrom))
                result = subprocess.run(
                    ["bash", "-c", script], cwd=top, capture_output=True, text=True,
                    stdin=subprocess.DEVNULL, start_new_session=True, timeout=120,
                    env={**os.environ, "HOME": str(top),
                         "PATH": f"{programs}:{os.environ['PATH']}"})
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout, "BBS3: exit status 1\n")
                self.assertEqual(result.stderr.splitlines(), [
                    "tallyvane: No Errors: a total of 3 records were output",
                    "tallyvane: No Errors: a total of 5 records were output",
                    f'tallyvane: Unable to find file "{cdrom}/BBS3/USERLOG.BBS"'])
                tables = top / "tables"
                for name, log in logs.items():
                    self.assertEqual((tables / f"{name}.DBF").read_bytes(),
                                     expected_output(tt.template_bytes(), log))
                    self.assertIn("No Errors", (tables / f"{name}.log").read_text())
                self.assertFalse((tables / "BBS3.DBF").exists())


class ManualExampleScript(unittest.TestCase):
    """The manual page's example script, run as written but for the folder of
    the user log, by a program installed with its template and by one that
    has none beside the log or installed."""

    def run_example(self, folder, program):
        [script] = [block for block in manual_examples() if block.startswith("#!/bin/sh")]
        self.assertIn("cd /srv/bbs ", script)
        script = script.replace("cd /srv/bbs ", f"cd '{folder}' ")
        return subprocess.run(["sh", "-c", script], capture_output=True, text=True,
                              stdin=subprocess.DEVNULL, start_new_session=True, timeout=60,
                              env={**os.environ,
                                   "PATH": f"{program.parent}:{os.environ['PATH']}"})

    def test_it_converts_with_the_installed_template_and_says_when_there_is_none(self):
        log = tt.random_log(3, seed=17)
        with tempfile.TemporaryDirectory() as scratch:
            scratch = pathlib.Path(scratch)
            installed = scratch / "prefix" / "bin" / "tallyvane"
            installed.parent.mkdir(parents=True)
            tt.install_program(installed)
            (scratch / "prefix" / "share" / "tallyvane").mkdir(parents=True)
            (scratch / "prefix" / "share" / "tallyvane" / "UL_BLANK.DBF").write_bytes(
                tt.template_bytes())
            built = scratch / "built" / "tallyvane"
            built.parent.mkdir()
            os.symlink(os.path.abspath(tt.binary()), built)
            done = "tallyvane: No Errors: a total of 3 records were output"
            cases = [("installed, only the log", installed, None, 0, "converted\n", [done]),
                     ("built, the template beside the log", built, "ul_blank.dbf", 0,
                      "converted\n", [done]),
                     ("built, only the log", built, None, 1, "",
                      ['tallyvane: Unable to find file "UL_BLANK.DBF"',
                       "USERLOG.BBS or UL_BLANK.DBF is missing"])]
            for label, program, template, code, stdout, stderr in cases:
                with self.subTest(label):
                    folder = scratch / "bbs"
                    shutil.rmtree(folder, ignore_errors=True)
                    folder.mkdir()
                    (folder / "USERLOG.BBS").write_bytes(log)
                    if template:
                        (folder / template).write_bytes(tt.template_bytes())
                    result = self.run_example(folder, program)
                    self.assertEqual((result.returncode, result.stdout,
                                      result.stderr.splitlines()), (code, stdout, stderr))
                    if code == 0:
                        self.assertEqual((folder / "USERLOG.DBF").read_bytes(),
                                         expected_output(tt.template_bytes(), log))
                    else:
                        self.assertFalse((folder / "USERLOG.DBF").exists())


if __name__ == "__main__":
    unittest.main()
