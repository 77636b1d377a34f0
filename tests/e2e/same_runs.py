"""The same runs through the build under test ($TALLYVANE: the Windows
program under Wine, or a cross build under qemu) and through the build
machine's Linux program ($TALLYVANE_LINUX): the exit code, standard output,
standard error and every file left behind must be the same, byte for byte.
The cases cover a conversion, every refusal, a short last record, a
read-only and a full output."""

import os
import unittest

import tallyvane_testing as tt
from tallyvane_testing import EARLIER_OUTPUT


def run_both(files, **options):
    """The same run through the program under test and the Linux one."""
    tested = tt.run(files, **options)
    saved = os.environ["TALLYVANE"]
    os.environ["TALLYVANE"] = os.environ["TALLYVANE_LINUX"]
    try:
        linux = tt.run(files, **options)
    finally:
        os.environ["TALLYVANE"] = saved
    return tested, linux


@unittest.skipUnless(os.environ.get("TALLYVANE_LINUX"), "no Linux build to compare with")
class SameAsTheLinuxBuild(unittest.TestCase):
    def cases(self):
        template = tt.template_bytes()
        sample = tt.source_path("data", "sample", "USERLOG.BBS").read_bytes()
        generated = tt.make_sample_log(300, seed=12)
        changed = bytearray(template)
        changed[100] ^= 0x01
        return [
            # (label, files, read-only names, prepare)
            ("the sample log", {"USERLOG.BBS": sample, "UL_BLANK.DBF": template}, (), None),
            ("300 generated users", {"USERLOG.BBS": generated, "UL_BLANK.DBF": template}, (), None),
            ("both files missing", {}, (), None),
            ("the user log missing", {"UL_BLANK.DBF": template}, (), None),
            ("a short template", {"USERLOG.BBS": generated, "UL_BLANK.DBF": template[:-1]}, (),
             None),
            ("a template of another checksum",
             {"USERLOG.BBS": generated, "UL_BLANK.DBF": bytes(changed)}, (), None),
            ("a DOS end-of-file byte after the last record",
             {"USERLOG.BBS": generated + b"\x1a", "UL_BLANK.DBF": template}, (), None),
            ("a short last record",
             {"USERLOG.BBS": generated + b"\x1a\x1a", "UL_BLANK.DBF": template}, (), None),
            ("a read-only USERLOG.DBF",
             {"USERLOG.BBS": generated, "UL_BLANK.DBF": template, "USERLOG.DBF": EARLIER_OUTPUT},
             ("USERLOG.DBF",), None),
            ("lower-case names",
             {"userlog.bbs": generated, "ul_blank.dbf": template, "userlog.dbf": EARLIER_OUTPUT},
             (), None),
            ("/dev/full as the output", {"USERLOG.BBS": generated, "UL_BLANK.DBF": template}, (),
             lambda directory: os.symlink("/dev/full", directory / "USERLOG.DBF")),
        ]

    def test_exit_codes_messages_and_bytes_are_the_linux_builds(self):
        for label, files, read_only, prepare in self.cases():
            with self.subTest(label):
                tested, linux = run_both(files, read_only=read_only, prepare=prepare)
                self.assertEqual(tested.returncode, linux.returncode, tested.describe())
                self.assertEqual(tested.stdout, linux.stdout)
                self.assertEqual(tested.stderr, linux.stderr)
                self.assertEqual(tested.entries, linux.entries)
                self.assertEqual(tested.files, linux.files)
                self.assertEqual(tested.links, linux.links)
