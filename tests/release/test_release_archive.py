"""The release archive of a static build (-DTALLYVANE_STATIC=ON): CPack's
tallyvane-<version>-linux-<processor>.tar.gz holds the program, the
template, the manual page, the README and the licence; the program has no
ELF interpreter, so it needs no C library on the machine; and unpacked in a
folder of its own it converts the sample log.

$TALLYVANE_BUILD_DIR is the build, $TALLYVANE_PROCESSOR its target's
processor; in a cross build $TALLYVANE_EMULATOR starts the target's
programs, and its first word, qemu-user without the target's libraries (no
-L), runs the unpacked program: a program that needed them would not start.
"""

import os
import pathlib
import shutil
import struct
import subprocess
import tarfile
import tempfile
import unittest

import tallyvane_testing as tt
from expected_output import expected_output

TIMEOUT = 300
VERSION = "1.10"

# Below the archive's one top folder: each file and its source.
CONTENTS = {
    "bin/tallyvane": None,  # the built program
    "share/tallyvane/UL_BLANK.DBF": ("data", "UL_BLANK.DBF"),
    "share/man/man1/tallyvane.1": ("doc", "tallyvane.1"),
    "README.md": ("README.md",),
    "LICENSE": ("LICENSE",),
}
# ELF e_machine of each processor name CMake uses.
MACHINES = {"x86_64": 62, "aarch64": 183, "s390x": 22}
PT_INTERP = 3


def program_headers(elf):
    """The (type, flags) of each program header of an ELF file."""
    if elf[:4] != b"\x7fELF":
        raise AssertionError("not an ELF file")
    is_64_bit, order = elf[4] == 2, "<" if elf[5] == 1 else ">"
    if is_64_bit:
        phoff, = struct.unpack_from(order + "Q", elf, 0x20)
        size, count = struct.unpack_from(order + "HH", elf, 0x36)
    else:
        phoff, = struct.unpack_from(order + "I", elf, 0x1C)
        size, count = struct.unpack_from(order + "HH", elf, 0x2A)
    return [struct.unpack_from(order + "I", elf, phoff + i * size)[0] for i in range(count)]


def elf_machine(elf):
    order = "<" if elf[5] == 1 else ">"
    return struct.unpack_from(order + "H", elf, 0x12)[0]


class ReleaseArchive(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch_dir = tempfile.TemporaryDirectory(prefix="tallyvane-archive-")
        cls.scratch = pathlib.Path(cls.scratch_dir.name)
        build = pathlib.Path(os.environ["TALLYVANE_BUILD_DIR"])
        result = subprocess.run(["cpack", "--config", build / "CPackConfig.cmake",
                                 "-B", cls.scratch / "package"],
                                capture_output=True, text=True, timeout=TIMEOUT)
        if result.returncode != 0:
            raise AssertionError(result.stdout + result.stderr)
        cls.archives = sorted((cls.scratch / "package").glob("*.tar.gz"))

    @classmethod
    def tearDownClass(cls):
        cls.scratch_dir.cleanup()

    def top(self):
        return f"tallyvane-{VERSION}-linux-{os.environ['TALLYVANE_PROCESSOR']}"

    def unpack(self, name):
        self.assertEqual([a.name for a in self.archives], [self.top() + ".tar.gz"])
        folder = self.scratch / name
        folder.mkdir(parents=True)
        subprocess.run(["tar", "-xzf", self.archives[0], "-C", folder], check=True,
                       timeout=TIMEOUT)
        return folder / self.top()

    def test_holds_the_program_and_its_files_in_one_folder(self):
        with tarfile.open(self.archives[0]) as archive:
            members = archive.getmembers()
        files = sorted(m.name for m in members if not m.isdir())
        self.assertEqual(files, sorted(f"{self.top()}/{name}" for name in CONTENTS))
        unpacked = self.unpack("contents")
        for name, source in CONTENTS.items():
            if source is not None:
                self.assertEqual((unpacked / name).read_bytes(),
                                 tt.source_path(*source).read_bytes(), name)
        self.assertTrue(os.access(unpacked / "bin" / "tallyvane", os.X_OK))

    def test_the_program_is_static_and_for_the_target(self):
        elf = (self.unpack("elf") / "bin" / "tallyvane").read_bytes()
        self.assertEqual(elf_machine(elf), MACHINES[os.environ["TALLYVANE_PROCESSOR"]])
        self.assertNotIn(PT_INTERP, program_headers(elf),
                         "the program names a dynamic loader: it is not linked statically")
        print(f"bin/tallyvane: {len(elf)} bytes; archive: "
              f"{self.archives[0].stat().st_size} bytes")

    def test_unpacked_anywhere_it_converts_the_sample_log(self):
        program = self.unpack("somewhere/else") / "bin" / "tallyvane"
        log = tt.source_path("data", "sample", "USERLOG.BBS").read_bytes()
        command = os.environ.get("TALLYVANE_EMULATOR", "").split()[:1] + [program]
        # Nothing of the build's environment that could lead to libraries.
        env = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8"}
        # With a copy of the template beside the log, and with the log alone,
        # where the program takes the archive's template from beside its bin/.
        for beside in (True, False):
            with self.subTest(template_beside_the_log=beside):
                folder = self.scratch / f"bbs-{beside}"
                folder.mkdir()
                (folder / "USERLOG.BBS").write_bytes(log)
                if beside:
                    shutil.copy(program.parent.parent / "share" / "tallyvane" / "UL_BLANK.DBF",
                                folder)
                result = subprocess.run(command, cwd=folder, env=env, capture_output=True,
                                        stdin=subprocess.DEVNULL, start_new_session=True,
                                        timeout=TIMEOUT)
                self.assertEqual(result.returncode, 0, (result.stdout + result.stderr).decode(
                    errors="replace"))
                self.assertEqual((folder / "USERLOG.DBF").read_bytes(),
                                 expected_output(tt.template_bytes(), log))
                # The UTF-8 picture, though no locale files are read.
                self.assertIn("┌", result.stdout.decode())

if __name__ == "__main__":
    unittest.main()
