"""Logs of more than 2^31 users: counted and shown truly up to the most the
table's header can state, 2^32 - 1, and refused beyond it before the table
is touched. The logs are sparse files, so they cost no disk."""

import struct
import unittest

import tallyvane_testing as tt
from tallyvane_testing import EARLIER_OUTPUT, ERROR_PREFIX, user_count_line

ESC = b"\x1b"


def run_on(test, records, **options):
    log = tt.SparseLog(records)
    test.addCleanup(log.cleanup)
    return tt.run({tt.TEMPLATE_NAME: tt.template_bytes(), tt.OUTPUT_NAME: EARLIER_OUTPUT},
                  prepare=log.prepare, **options)


class CountsShownWhole(unittest.TestCase):

    def test_counts_up_to_2_to_the_32_minus_1_are_shown_and_stated_whole(self):
        # An Esc typed ahead stops each run at its first record, after the
        # user count is shown and the header written.
        for records in (2**31 + 1, 2**32 - 1):
            with self.subTest(records=records):
                result = run_on(self, records, terminal=True,
                                     terminal_modes=tt.raw_input_modes, keys=ESC)
                self.assertEqual(result.returncode, 9, result.describe())
                self.assertEqual(result.row(12)[12:].rstrip().removesuffix("\u2502").rstrip(),
                                 user_count_line(records))
                header = result.files[tt.OUTPUT_NAME]
                self.assertEqual(len(header), tt.HEADER_SIZE)
                self.assertEqual(struct.unpack_from("<I", header, tt.RECORD_COUNT_OFFSET)[0],
                                 records)


class RefusedHugeLogs(unittest.TestCase):
    def test_more_than_the_header_can_state_is_refused_before_the_table(self):
        for records in (2**32, 2**32 + 1):
            with self.subTest(records=records):
                result = run_on(self, records)
                self.assertEqual(result.returncode, 4, result.describe())
                message = "USERLOG.BBS holds more than 4294967295 records"
                self.assertEqual(result.message(), ERROR_PREFIX + message)
                self.assertEqual(result.stderr, f"tallyvane: {message}\n")
                self.assertEqual(result.files[tt.OUTPUT_NAME], EARLIER_OUTPUT)
                for row in (12, 15, 16):
                    self.assertEqual(result.row(row)[12:70].strip(), "", row)


if __name__ == "__main__":
    unittest.main()
