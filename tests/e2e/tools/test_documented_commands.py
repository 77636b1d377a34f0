"""The documents' commands that reach beyond the source tree, tried as a
new reader would: the README's builds configure without any test framework,
and every package an `apt-get install` line of the documents names exists."""

import glob
import shlex
import shutil
import subprocess
import tempfile
import unittest

import tallyvane_testing as tt
from documents import shell_lines

TIMEOUT = 300


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, timeout=TIMEOUT, **kwargs)


class ReadmeBuilds(unittest.TestCase):
    def test_they_configure_without_a_test_framework(self):
        configures = [shlex.split(line) for name, line in shell_lines()
                      if name == "README.md" and
                      line.startswith(("cmake -S . -B ", "emcmake cmake -S . -B "))]
        self.assertGreaterEqual(len(configures), 2, configures)
        for args in configures:
            with self.subTest(command=" ".join(args)), \
                    tempfile.TemporaryDirectory(prefix="tallyvane-configure-") as scratch:
                if any("mingw" in arg for arg in args) and \
                        not shutil.which("x86_64-w64-mingw32-g++-posix"):
                    self.skipTest("no MinGW-w64 here")
                if args[0] == "emcmake" and not shutil.which("emcmake"):
                    self.skipTest("no emscripten here")
                build = args.index("-B") + 1
                args[build] = f"{scratch}/{args[build]}"
                # Neither the packaged GoogleTest nor the sources the Windows
                # tests build it from can be found.
                result = run(args + ["-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON",
                                     "-DTALLYVANE_GOOGLETEST_SOURCE=/nonexistent"],
                             cwd=tt.source_path())
                self.assertEqual(result.returncode, 0, result.stderr[-3000:])


class InstallLines(unittest.TestCase):
    def test_every_package_they_name_exists(self):
        if not glob.glob("/var/lib/apt/lists/*Packages*"):
            self.skipTest("no package lists here: apt-get update first")
        lines = [(name, line) for name, line in shell_lines() if "apt-get install" in line]
        self.assertIn("doc/table.md", [name for name, _ in lines])
        for name, line in lines:
            words = shlex.split(line[line.index("apt-get install") + len("apt-get install"):])
            packages = [word for word in words if not word.startswith("-")]
            with self.subTest(document=name, packages=" ".join(packages)):
                self.assertTrue(packages)
                result = run(["apt-get", "install", "--simulate", "--no-install-recommends",
                              *packages])
                self.assertEqual(result.returncode, 0, result.stderr)


if __name__ == "__main__":
    unittest.main()
