"""Installing Tallyvane: `cmake --install` from the build tree, and the Debian
package CPack makes from it, unpacked and run in scratch folders, and
checked by lintian when it is installed; for a Windows build, the ZIP CPack
makes from it."""

import gzip
import os
import pathlib
import re
import shutil
import subprocess
import tempfile
import unittest
import zipfile

import tallyvane_testing as tt
from expected_output import expected_output

TIMEOUT = 300

# What an install holds, below its prefix: the file's source, or None for
# files made by the build.
INSTALLED = {
    "bin/tallyvane": None,  # the built program
    "share/tallyvane/UL_BLANK.DBF": ("data", "UL_BLANK.DBF"),
    "share/man/man1/tallyvane.1": ("doc", "tallyvane.1"),
    "share/doc/tallyvane/README.md": ("README.md",),
    "share/doc/tallyvane/LICENSE": ("LICENSE",),
}
# The Debian package's, below /usr: the manual page compressed, the licence
# in Debian's copyright file, a changelog and lintian's overrides in place
# of the plain files.
PACKAGED = {
    "bin/tallyvane": None,
    "share/tallyvane/UL_BLANK.DBF": ("data", "UL_BLANK.DBF"),
    "share/man/man1/tallyvane.1.gz": None,
    "share/doc/tallyvane/README.md": ("README.md",),
    "share/doc/tallyvane/copyright": None,
    "share/doc/tallyvane/changelog.Debian.gz": None,
    "share/lintian/overrides/tallyvane": ("cmake", "debian", "lintian-overrides"),
}


def build_dir():
    return pathlib.Path(os.environ["TALLYVANE_BUILD_DIR"])


def package_kind():
    """What CPack makes of this build: DEB on Linux, ZIP for Windows."""
    config = (build_dir() / "CPackConfig.cmake").read_text()
    return re.search(r'^set\(CPACK_GENERATOR "([^"]*)"\)$', config, re.M).group(1)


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

    def check_tree(self, prefix, expected=INSTALLED):
        self.assertEqual(files_below(prefix), sorted(expected))
        for name, source in expected.items():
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

    def convert_with_the_installed_template(self, prefix):
        """Runs the installed program, straight and through a symbolic link
        in another folder, on a folder that holds only the user log: it
        takes the template installed with it."""
        folder = self.scratch / "only-the-log"
        folder.mkdir()
        log = tt.source_path("data", "sample", "USERLOG.BBS").read_bytes()
        (folder / "USERLOG.BBS").write_bytes(log)
        link = self.scratch / "links" / "tallyvane"
        link.parent.mkdir()
        os.symlink(prefix / "bin" / "tallyvane", link)
        for program in (prefix / "bin" / "tallyvane", link):
            result = subprocess.run([program, folder], cwd=self.scratch, capture_output=True,
                                    stdin=subprocess.DEVNULL, start_new_session=True,
                                    timeout=TIMEOUT)
            self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
            self.assertEqual((self.scratch / "USERLOG.DBF").read_bytes(),
                             expected_output(tt.template_bytes(), log))
            (self.scratch / "USERLOG.DBF").unlink()
        self.assertEqual(os.listdir(folder), ["USERLOG.BBS"])

    def test_cmake_install(self):
        prefix = self.scratch / "prefix"
        run(["cmake", "--install", build_dir(), "--prefix", prefix])
        self.check_tree(prefix)
        self.convert_with(prefix)
        self.convert_with_the_installed_template(prefix)

    def make_package(self):
        out = self.scratch / "package"
        run(["cpack", "--config", build_dir() / "CPackConfig.cmake", "-B", out])
        packages = list(out.glob("*.deb"))
        self.assertEqual(len(packages), 1, packages)
        return packages[0]

    def test_debian_package(self):
        package = self.make_package()
        architecture = run(["dpkg", "--print-architecture"], text=True).stdout.strip()
        self.assertEqual(package.name, f"tallyvane_1.10-1_{architecture}.deb")

        def field(name):
            return run(["dpkg-deb", "-f", package, name], text=True).stdout.rstrip("\n")

        self.assertEqual(field("Package"), "tallyvane")
        self.assertEqual(field("Version"), "1.10-1")
        self.assertEqual(field("Architecture"), architecture)
        self.assertEqual(field("Section"), "utils")
        self.assertEqual(field("Priority"), "optional")
        self.assertRegex(field("Maintainer"), r"^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$")
        # dpkg-shlibdeps names the C library the program links against.
        self.assertRegex(field("Depends"), r"(^|, )libc6 \(>= [0-9.]+\)")
        summary, *body = field("Description").split("\n")
        self.assertEqual(summary, "export a TBBS user log to a dBase III table")
        self.assertGreater(len(body), 2)
        self.assertTrue(all(line.startswith(" ") and len(line) <= 80 for line in body), body)

        unpacked = self.scratch / "unpacked"
        run(["dpkg", "-x", package, unpacked])
        usr = unpacked / "usr"
        self.check_tree(usr, PACKAGED)
        self.convert_with(usr)
        self.convert_with_the_installed_template(usr)
        self.check_debian_files(usr, field("Version"))

    def check_debian_files(self, usr, version):
        # gzip -9n: the page's own bytes, with no file name or time stamp in
        # the header, so the package's bytes do not depend on the build.
        for name in ("share/man/man1/tallyvane.1.gz", "share/doc/tallyvane/changelog.Debian.gz"):
            header = (usr / name).read_bytes()[:10]
            self.assertEqual((header[3], header[4:8], header[8]), (0, bytes(4), 2), name)
        self.assertEqual(gzip.decompress((usr / "share/man/man1/tallyvane.1.gz").read_bytes()),
                         tt.source_path("doc", "tallyvane.1").read_bytes())
        changelog = usr / "share/doc/tallyvane/changelog.Debian.gz"
        parsed = run(["dpkg-parsechangelog", "-l", changelog, "-S", "Version"], text=True)
        self.assertEqual(parsed.stdout.strip(), version)

        # Debian's machine-readable form: a header paragraph, then the files
        # under the licence, whose text is LICENSE's below its title and
        # copyright line, one space in, blank lines as " .".
        header, files = (usr / "share/doc/tallyvane/copyright").read_text().split("\n\n")
        self.assertTrue(header.startswith(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
        self.assertIn("Upstream-Name: tallyvane", header.splitlines())
        licence = tt.source_path("LICENSE").read_text().splitlines()
        self.assertEqual(licence[0], "MIT License")
        holder = licence[2].removeprefix("Copyright (c) ")
        body = [" " + line if line else " ." for line in licence[4:]]
        self.assertEqual(files.rstrip("\n").split("\n"),
                         ["Files: *", f"Copyright: {holder}", "License: Expat"] + body)

    @unittest.skipUnless(shutil.which("lintian"), "lintian is not installed")
    def test_lintian_finds_no_error_and_no_warning(self):
        package = self.make_package()
        result = subprocess.run(["lintian", "--fail-on", "error,warning", "--pedantic",
                                 "--display-info", package],
                                capture_output=True, text=True, timeout=TIMEOUT)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        # The informational tags that remain, for the log.
        tags = result.stdout.splitlines()
        print("\n".join(tags))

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
        self.check_tree(root / "usr", PACKAGED)
        run(["dpkg", f"--root={root}", "-r", "tallyvane"])
        self.assertEqual(status(), "")
        self.assertFalse((root / "usr").exists(), files_below(root / "usr"))


@unittest.skipUnless(package_kind() == "ZIP", "this build makes no Windows ZIP")
class WindowsZip(unittest.TestCase):
    def test_one_folder_holds_the_program_template_readme_and_manual_text(self):
        with tempfile.TemporaryDirectory(prefix="tallyvane-zip-") as scratch:
            run(["cpack", "--config", build_dir() / "CPackConfig.cmake", "-B", scratch])
            made = sorted(path.name for path in pathlib.Path(scratch).glob("*.zip"))
            self.assertEqual(made, ["tallyvane-1.10-windows-x86_64.zip"])
            with zipfile.ZipFile(pathlib.Path(scratch, made[0])) as archive:
                files = {name: archive.read(name) for name in archive.namelist()
                         if not name.endswith("/")}
        folder = "tallyvane-1.10-windows-x86_64/"
        self.assertEqual(sorted(files), [folder + name for name in
                                         ("LICENSE", "README.md", "UL_BLANK.DBF",
                                          "tallyvane.exe", "tallyvane.txt")])
        self.assertEqual(files[folder + "UL_BLANK.DBF"], tt.template_bytes())
        for name in ("README.md", "LICENSE"):
            self.assertEqual(files[folder + name], tt.source_path(name).read_bytes(), name)
        self.assertEqual(files[folder + "tallyvane.exe"][:2], b"MZ")
        # The manual page rendered as plain text, without overstriking, in
        # its Windows wording and with Windows' line ends.
        manual = files[folder + "tallyvane.txt"].decode()
        self.assertRegex(manual, r"^TALLYVANE\(1\) +User Commands +TALLYVANE\(1\)\r\n")
        self.assertIn("\r\nEXIT STATUS\r\n", manual)
        self.assertNotIn("\b", manual)
        self.assertEqual(manual.count("\n"), manual.count("\r\n"))
        self.assertTrue(manual.endswith("\r\n"))
        for unix_only in ("/usr/share/tallyvane", "#!/bin/sh", "SIGINT", "cron(8)"):
            self.assertNotIn(unix_only, manual)
        for windows in ("UL_BLANK.DBF beside tallyvane.exe", "Ctrl-Break", "@echo off"):
            self.assertIn(windows, manual)


if __name__ == "__main__":
    unittest.main()
