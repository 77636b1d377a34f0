"""How the output file is framed: the header and its record count, whole
records, the end-of-file byte, the template's checks, a large log and the
golden pair."""

import unittest

import tallyvane_testing as tt
from tallyvane_testing import EARLIER_OUTPUT, ERROR_PREFIX, summary_line, user_count_line
from expected_output import expected_output, expected_record, header_with_count, user_records


def box_text(result, row):
    """The text inside the Progress box on a row, from column 13."""
    return result.row(row)[12:70].rstrip()


def count_in_header(output):
    start = tt.RECORD_COUNT_OFFSET
    return int.from_bytes(output[start:start + 4], "little")


class RecordCounts(unittest.TestCase):
    def test_whole_records_give_a_complete_table(self):
        for count in (0, 1, 5, 300):
            with self.subTest(records=count):
                log = tt.random_log(count, seed=count)
                result = tt.run({"USERLOG.BBS": log, "UL_BLANK.DBF": tt.template_bytes()})
                self.assertEqual(result.returncode, 0, result.describe())
                output = result.files["USERLOG.DBF"]
                self.assertEqual(len(output), 4034 + 838 * count)
                self.assertEqual(count_in_header(output), count)
                self.assertEqual(output[-1], tt.END_OF_FILE_BYTE)
                self.assertEqual(output, expected_output(tt.template_bytes(), log))
                self.assertEqual(result.message(), summary_line(count))
                self.assertEqual(box_text(result, 12), user_count_line(count))
                self.assertEqual(box_text(result, 15),
                                 "Converting TBBS user data to xBase format....")
                self.assertEqual(result.row(16)[12:41], "Currently converting record #")
                self.assertEqual(result.counter(), str(count) if count else "")
                # Both inputs are only read, and must not be changed.
                self.assertEqual(result.files["USERLOG.BBS"], log)
                self.assertEqual(result.files["UL_BLANK.DBF"], tt.template_bytes())
                self.assertEqual(result.entries, ["UL_BLANK.DBF", "USERLOG.BBS", "USERLOG.DBF"])

    def test_three_hundred_users_are_counted_least_significant_byte_first(self):
        result = tt.run({"USERLOG.BBS": tt.random_log(300),
                         "UL_BLANK.DBF": tt.template_bytes()})
        self.assertEqual(result.returncode, 0, result.describe())
        self.assertEqual(result.files["USERLOG.DBF"][4:8], bytes([0x2C, 0x01, 0x00, 0x00]))


class ShortLastRecord(unittest.TestCase):
    def test_whole_records_are_written_then_the_remainder_stops_the_run(self):
        for count, remainder in ((0, 1), (0, 511), (3, 1), (3, 300), (3, 511)):
            with self.subTest(records=count, remainder=remainder):
                log = tt.random_log(count, seed=3) + b"\x5a" * remainder
                template = tt.template_bytes()
                result = tt.run({"USERLOG.BBS": log, "UL_BLANK.DBF": template})
                self.assertEqual(result.returncode, 4, result.describe())
                self.assertEqual(result.message(),
                                 f"{ERROR_PREFIX}Program Error: Tried to read beyond eof")
                output = result.files["USERLOG.DBF"]
                self.assertEqual(len(output), 4033 + 838 * count)
                self.assertEqual(output, header_with_count(template, count) + b"".join(
                    expected_record(r) for r in user_records(log)))
                self.assertEqual(box_text(result, 12), user_count_line(count))
                self.assertEqual(result.counter(), str(count) if count else "")


class TemplateChecks(unittest.TestCase):
    def test_a_template_of_the_wrong_length_stops_before_the_output(self):
        shipped = tt.template_bytes()
        cases = [("empty", b""), ("one byte short", shipped[:-1]),
                 ("one byte long", shipped + b"\x1a")]
        for label, template in cases:
            for earlier in (None, EARLIER_OUTPUT):
                with self.subTest(label, earlier_output=earlier is not None):
                    files = {"USERLOG.BBS": tt.random_log(2), "UL_BLANK.DBF": template}
                    if earlier is not None:
                        files["USERLOG.DBF"] = earlier
                    result = tt.run(files)
                    self.assertEqual(result.returncode, 2, result.describe())
                    self.assertEqual(
                        result.message(),
                        f"{ERROR_PREFIX}UL_BLANK.DBF is incorrect length, should be 4034, "
                        f"but is {len(template)}")
                    self.assertEqual(result.files, files)
                    self.assertEqual(result.entries, sorted(files))
                    for row in (12, 15, 16):
                        self.assertEqual(box_text(result, row), "", row)

    def test_a_changed_header_byte_is_copied_then_refused_by_its_checksum(self):
        shipped = tt.template_bytes()
        expected_sum = tt.expected_template_checksum()
        # The version byte, the stored record count, a field descriptor and
        # the header terminator: every header byte counts as stored.
        for offset in (0, 4, 7, 1000, 4032):
            for delta in (1, 255):
                with self.subTest(offset=offset, delta=delta):
                    template = bytearray(shipped)
                    template[offset] = (template[offset] + delta) & 0xFF
                    template = bytes(template)
                    actual_sum = sum(template[:tt.HEADER_SIZE]) & 0xFFFF
                    self.assertNotEqual(actual_sum, expected_sum)
                    result = tt.run({"USERLOG.BBS": tt.random_log(3),
                                     "UL_BLANK.DBF": template,
                                     "USERLOG.DBF": EARLIER_OUTPUT})
                    self.assertEqual(result.returncode, 2, result.describe())
                    self.assertEqual(
                        result.message(),
                        f"{ERROR_PREFIX}UL_BLANK.DBF checksum is invalid, should be "
                        f"{expected_sum}, but is {actual_sum}")
                    self.assertEqual(result.files["USERLOG.DBF"],
                                     header_with_count(template, 3))
                    self.assertEqual(box_text(result, 12), "")

    def test_the_last_template_byte_is_never_read(self):
        log = tt.random_log(2, seed=11)
        for last in (0x00, 0x1A, 0xFF):
            with self.subTest(last_byte=last):
                template = tt.template_bytes()[:tt.HEADER_SIZE] + bytes([last])
                result = tt.run({"USERLOG.BBS": log, "UL_BLANK.DBF": template})
                self.assertEqual(result.returncode, 0, result.describe())
                self.assertEqual(result.files["USERLOG.DBF"],
                                 expected_output(tt.template_bytes(), log))


class LargeLog(unittest.TestCase):
    def test_more_than_32767_users_are_counted_truly(self):
        count = 33000
        log = tt.random_log(count, seed=33)
        result = tt.run({"USERLOG.BBS": log, "UL_BLANK.DBF": tt.template_bytes()})
        self.assertEqual(result.returncode, 0, result.describe())
        self.assertEqual(result.message(), summary_line(count))
        self.assertEqual(box_text(result, 12), user_count_line(count))
        self.assertEqual(result.counter(), str(count))
        output = result.files["USERLOG.DBF"]
        self.assertEqual(len(output), 4034 + 838 * count)
        self.assertEqual(count_in_header(output), count)
        self.assertEqual(output[-1], tt.END_OF_FILE_BYTE)
        # Records either side of the 16-bit boundaries, and the last one.
        for index in (0, 32766, 32767, 32768, count - 1):
            start = tt.HEADER_SIZE + tt.DBF_RECORD_SIZE * index
            record = log[index * 512:(index + 1) * 512]
            self.assertEqual(output[start:start + tt.DBF_RECORD_SIZE],
                             expected_record(record), index)


class GoldenPair(unittest.TestCase):
    def test_the_golden_log_converts_to_the_golden_table(self):
        golden = tt.source_path("tests", "fixtures", "golden")
        result = tt.run({"USERLOG.BBS": golden / "USERLOG.BBS",
                         "UL_BLANK.DBF": tt.source_path("data", "UL_BLANK.DBF")})
        self.assertEqual(result.returncode, 0, result.describe())
        self.assertEqual(result.files["USERLOG.DBF"], (golden / "USERLOG.DBF").read_bytes())

    def test_the_golden_table_is_what_the_golden_log_implies(self):
        # Guards the checked-in table itself against a fault baked into it.
        golden = tt.source_path("tests", "fixtures", "golden")
        self.assertEqual((golden / "USERLOG.DBF").read_bytes(),
                         expected_output(tt.template_bytes(),
                                         (golden / "USERLOG.BBS").read_bytes()))


if __name__ == "__main__":
    unittest.main()
