"""Which files a run finds, refuses and replaces: missing inputs, read-only
inputs (read) and outputs (refused), and names in any case."""

import unittest

import tallyvane_testing as tt
from tallyvane_testing import EARLIER_OUTPUT, ERROR_PREFIX, summary_line
from expected_output import expected_output


class MissingFiles(unittest.TestCase):
    CASES = [
        # (what is missing, files present, the name reported)
        ("both", (), "UL_BLANK.DBF"),
        ("the template", ("USERLOG.BBS",), "UL_BLANK.DBF"),
        ("the user log", ("UL_BLANK.DBF",), "USERLOG.BBS"),
    ]

    def test_stops_with_the_first_missing_name_and_leaves_the_output(self):
        present = {"USERLOG.BBS": tt.random_log(2), "UL_BLANK.DBF": tt.template_bytes()}
        for missing, names, reported in self.CASES:
            for earlier in (None, EARLIER_OUTPUT):
                with self.subTest(missing=missing, earlier_output=earlier is not None):
                    files = {n: present[n] for n in names}
                    if earlier is not None:
                        files["USERLOG.DBF"] = earlier
                    result = tt.run(files)
                    self.assertEqual(result.returncode, 1, result.describe())
                    self.assertEqual(result.message(),
                                     f'{ERROR_PREFIX}Unable to find file "{reported}"')
                    self.assertEqual(result.files, files)
                    self.assertEqual(result.entries, sorted(files))
                    # Stopped before anything was counted or converted.
                    for row in (12, 15, 16):
                        self.assertEqual(result.row(row)[12:70].strip(), "", row)


class ReadOnlyFiles(unittest.TestCase):
    def test_read_only_inputs_are_converted(self):
        # Archives on CD images and read-only mounts: the user log and the
        # template are only ever read.
        for read_only in (["USERLOG.BBS"], ["UL_BLANK.DBF"], ["USERLOG.BBS", "UL_BLANK.DBF"]):
            for earlier in (False, True):
                with self.subTest(read_only=read_only, earlier_output=earlier):
                    log = tt.random_log(3)
                    files = {"USERLOG.BBS": log, "UL_BLANK.DBF": tt.template_bytes()}
                    if earlier:
                        files["USERLOG.DBF"] = EARLIER_OUTPUT
                    result = tt.run(files, read_only=read_only)
                    self.assertEqual(result.returncode, 0, result.describe())
                    self.assertEqual(result.message(), summary_line(3))
                    self.assertEqual(result.files["USERLOG.DBF"],
                                     expected_output(tt.template_bytes(), log))
                    self.assertEqual(result.files["USERLOG.BBS"], log)
                    self.assertEqual(result.files["UL_BLANK.DBF"], tt.template_bytes())

    def test_a_read_only_output_is_refused_and_kept(self):
        for read_only in (["USERLOG.DBF"], ["USERLOG.DBF", "USERLOG.BBS", "UL_BLANK.DBF"]):
            with self.subTest(read_only=read_only):
                files = {"USERLOG.BBS": tt.random_log(3), "UL_BLANK.DBF": tt.template_bytes(),
                         "USERLOG.DBF": EARLIER_OUTPUT}
                result = tt.run(files, read_only=read_only)
                self.assertEqual(result.returncode, 4, result.describe())
                self.assertEqual(result.message(), f"{ERROR_PREFIX}File access denied: USERLOG.DBF")
                self.assertEqual(result.files, files)
                self.assertEqual(result.entries, sorted(files))


class OrderOfChecks(unittest.TestCase):
    # Two faults at once: the one checked first decides the exit and message.
    # (label, files, read-only names, exit, message after the prefix)
    SHORT_TEMPLATE = b"\0" * 4033
    CASES = [
        ("a missing template before a read-only log",
         {"USERLOG.BBS": b""}, ["USERLOG.BBS"], 1, 'Unable to find file "UL_BLANK.DBF"'),
        ("read-only inputs are no fault: the template's length is",
         {"USERLOG.BBS": b"", "UL_BLANK.DBF": SHORT_TEMPLATE}, ["USERLOG.BBS", "UL_BLANK.DBF"],
         2, "UL_BLANK.DBF is incorrect length, should be 4034, but is 4033"),
        ("the template's length before a read-only output",
         {"USERLOG.BBS": b"", "UL_BLANK.DBF": SHORT_TEMPLATE, "USERLOG.DBF": EARLIER_OUTPUT},
         ["USERLOG.DBF"], 2, "UL_BLANK.DBF is incorrect length, should be 4034, but is 4033"),
    ]

    def test_the_first_fault_in_the_order_of_the_run_is_reported(self):
        for label, files, read_only, code, message in self.CASES:
            with self.subTest(label):
                result = tt.run(files, read_only=read_only)
                self.assertEqual(result.returncode, code, result.describe())
                self.assertEqual(result.message(), ERROR_PREFIX + message)
                self.assertEqual(result.files, files)


class FileNamesInAnyCase(unittest.TestCase):
    def test_lower_case_names_are_found_and_the_output_replaced_in_place(self):
        log = tt.random_log(4, seed=7)
        result = tt.run({"userlog.bbs": log, "ul_blank.dbf": tt.template_bytes(),
                         "userlog.dbf": EARLIER_OUTPUT})
        self.assertEqual(result.returncode, 0, result.describe())
        self.assertEqual(result.message(), summary_line(4))
        self.assertEqual(result.entries, ["ul_blank.dbf", "userlog.bbs", "userlog.dbf"])
        self.assertEqual(result.files["userlog.dbf"],
                         expected_output(tt.template_bytes(), log))

    def test_mixed_case_inputs_give_a_new_output_in_capitals(self):
        log = tt.random_log(2, seed=8)
        result = tt.run({"UserLog.Bbs": log, "Ul_Blank.Dbf": tt.template_bytes()})
        self.assertEqual(result.returncode, 0, result.describe())
        self.assertEqual(result.entries, ["USERLOG.DBF", "Ul_Blank.Dbf", "UserLog.Bbs"])
        self.assertEqual(result.files["USERLOG.DBF"],
                         expected_output(tt.template_bytes(), log))

    def test_a_read_only_output_in_lower_case_is_refused_not_sidestepped(self):
        files = {"USERLOG.BBS": tt.random_log(1), "UL_BLANK.DBF": tt.template_bytes(),
                 "userlog.dbf": EARLIER_OUTPUT}
        result = tt.run(files, read_only=["userlog.dbf"])
        self.assertEqual(result.returncode, 4, result.describe())
        self.assertEqual(result.message(), f"{ERROR_PREFIX}File access denied: USERLOG.DBF")
        self.assertEqual(result.files, files)
        self.assertEqual(result.entries, sorted(files))

    def test_an_exact_match_wins_over_other_cases(self):
        exact, other = tt.random_log(3, seed=9), tt.random_log(1, seed=10)
        files = {"USERLOG.BBS": exact, "userlog.bbs": other,
                 "UL_BLANK.DBF": tt.template_bytes(), "ul_blank.dbf": b"not a template",
                 "USERLOG.DBF": EARLIER_OUTPUT, "userlog.dbf": EARLIER_OUTPUT}
        result = tt.run(files)
        self.assertEqual(result.returncode, 0, result.describe())
        self.assertEqual(result.message(), summary_line(3))
        self.assertEqual(result.files["USERLOG.DBF"],
                         expected_output(tt.template_bytes(), exact))
        for name in ("userlog.bbs", "ul_blank.dbf", "userlog.dbf"):
            self.assertEqual(result.files[name], files[name], name)
        self.assertEqual(result.entries, sorted(files))


if __name__ == "__main__":
    unittest.main()
