"""Installing Tallyvane: `cmake --install` from the build tree, and the Debian
package CPack makes from it, unpacked and run in scratch folders."""

import os
import pathlib
import shutil
import subprocess
import tempfile
import unittest

import tallyvane_testing as tt
from expected_output import expected_output

TIMEOUT = 300

# What an install holds, below its prefix.
INSTALLED = {
    "bin/tallyvane": None,  # the built program
    "share/tallyvane/UL_BLANK.DBF": ("data", "UL_BLANK.DBF"),
    "share/man/man1/tallyvane.1": ("doc", "tallyvane.1"),
    "share/doc/tallyvane/README.md": ("README.md",),
}


def build_dir():
    return pathlib.Path(os.environ["TALLYVANE_BUILD_DIR"])


def run(args, **kwargs):
    result = subprocess.run(args, capture_output=True, timeout=TIMEOUT, **kwargs)
    if result.returncode != 0:
        raise AssertionError(f"{' '.join(map(str, args))} exited {result.returncode}:\n"
                             f"{result.stdout.decode(errors='replace')[-2000:]}\n"
                             f"{result.stderr.decode(errors='replace')[-2000:]}")
    return result


def files_below(root):
    return sorted(str(p.relative_to(root)) for p in root.rglob("*") if not p.is_dir())


class Installed(unittest.TestCase):
    def setUp(self):
        directory = tempfile.TemporaryDirectory(prefix="tallyvane-install-")
        self.addCleanup(directory.cleanup)
        self.scratch = pathlib.Path(directory.name)

    def check_tree(self, prefix):
        self.assertEqual(files_below(prefix), sorted(INSTALLED))
        for name, source in INSTALLED.items():
            if source is not None:
                self.assertEqual((prefix / name).read_bytes(),
                                 tt.source_path(*source).read_bytes(), name)
        self.assertTrue(os.access(prefix / "bin" / "tallyvane", os.X_OK))

    def convert_with(self, prefix):
        """Runs the installed program on the sample log, with the installed
        template copied next to it, as the manual page tells users to."""
        folder = self.scratch / "bbs"
        folder.mkdir()
        log = tt.source_path("data", "sample", "USERLOG.BBS").read_bytes()
        (folder / "USERLOG.BBS").write_bytes(log)
        shutil.copy(prefix / "share" / "tallyvane" / "UL_BLANK.DBF", folder)
        result = subprocess.run([prefix / "bin" / "tallyvane"], cwd=folder,
                                capture_output=True, stdin=subprocess.DEVNULL,
                                start_new_session=True, timeout=TIMEOUT)
        self.assertEqual(result.returncode, 0, result.stdout.decode(errors="replace"))
        self.assertEqual((folder / "USERLOG.DBF").read_bytes(),
                         expected_output(tt.template_bytes(), log))

    def test_cmake_install(self):
        prefix = self.scratch / "prefix"
        run(["cmake", "--install", build_dir(), "--prefix", prefix])
        self.check_tree(prefix)
        self.convert_with(prefix)

    def make_package(self):
        out = self.scratch / "package"
        run(["cpack", "--config", build_dir() / "CPackConfig.cmake", "-B", out])
        packages = list(out.glob("*.deb"))
        self.assertEqual(len(packages), 1, packages)
        return packages[0]

    def test_debian_package(self):
        package = self.make_package()
        architecture = run(["dpkg", "--print-architecture"], text=True).stdout.strip()
        self.assertEqual(package.name, f"tallyvane_1.10_{architecture}.deb")

        def field(name):
            return run(["dpkg-deb", "-f", package, name], text=True).stdout.rstrip("\n")

        self.assertEqual(field("Package"), "tallyvane")
        self.assertEqual(field("Version"), "1.10")
        self.assertEqual(field("Architecture"), architecture)
        self.assertEqual(field("Section"), "utils")
        self.assertRegex(field("Maintainer"), r"^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$")
        # dpkg-shlibdeps names the C library the program links against.
        self.assertRegex(field("Depends"), r"(^|, )libc6 \(>= [0-9.]+\)")
        summary, *body = field("Description").split("\n")
        self.assertEqual(summary, "export a TBBS user log to a dBase III table")
        self.assertGreater(len(body), 2)
        self.assertTrue(all(line.startswith(" ") and len(line) <= 80 for line in body), body)

        unpacked = self.scratch / "unpacked"
        run(["dpkg", "-x", package, unpacked])
        self.check_tree(unpacked / "usr")
        self.convert_with(unpacked / "usr")

    @unittest.skipUnless(os.geteuid() == 0, "dpkg --root installs as root only")
    def test_debian_package_installs_and_removes_cleanly(self):
        package = self.make_package()
        root = self.scratch / "root"
        admin = root / "var" / "lib" / "dpkg"
        for folder in ("info", "updates"):
            (admin / folder).mkdir(parents=True)
        (admin / "status").touch()

        def status():
            return subprocess.run(["dpkg-query", f"--admindir={admin}", "-W",
                                   "-f=${db:Status-Abbrev}", "tallyvane"],
                                  capture_output=True, text=True).stdout.strip()

        # The scratch root's package database holds no C library.
        run(["dpkg", f"--root={root}", "--force-depends", "-i", package])
        self.assertEqual(status(), "ii")
        self.check_tree(root / "usr")
        run(["dpkg", f"--root={root}", "-r", "tallyvane"])
        self.assertEqual(status(), "")
        self.assertFalse((root / "usr").exists(), files_below(root / "usr"))


if __name__ == "__main__":
    unittest.main()
