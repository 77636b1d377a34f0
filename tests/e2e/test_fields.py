"""Every field of every record: the sample log read back with dbfread, and
hand-made records compared byte for byte with what their bytes imply."""

import datetime
import random
import tempfile
import unittest

from dbfread import DBF

import tallyvane_testing as tt
from expected_output import FIELDS, KNOWN_POSITIONS, expected_output, field_bytes, user_records


def convert(log):
    result = tt.run({"USERLOG.BBS": log, "UL_BLANK.DBF": tt.template_bytes()})
    if result.returncode != 0:
        raise AssertionError(result.describe())
    return result.files["USERLOG.DBF"]


def first_difference(output, log):
    """Names the first record and field where the output is not as expected."""
    for index, record in enumerate(user_records(log)):
        start = tt.HEADER_SIZE + tt.DBF_RECORD_SIZE * index
        got = output[start:start + tt.DBF_RECORD_SIZE]
        if got[:1] != b" ":
            return f"record {index}: deletion flag {got[:1]!r}"
        for (number, position, width, _, _), want in zip(FIELDS, field_bytes(record)):
            if got[position:position + width] != want:
                return (f"record {index} field {number}: expected {want!r}, "
                        f"got {got[position:position + width]!r}")
    return "records agree; the difference is in the header or the end"


def typed_value(field_type, stored):
    """What dbfread gives for a field of this type holding these bytes."""
    if field_type == "N":
        text = stored.strip()
        return int(text) if text else None
    if field_type == "L":
        return {b"T": True, b"F": False}.get(stored, None)
    if field_type == "D":
        if not stored.strip(b" 0"):
            return None
        return datetime.date(int(stored[:4]), int(stored[4:6]), int(stored[6:8]))
    return stored.rstrip(b"\0 ").decode("cp437")


class FieldTable(unittest.TestCase):
    def test_the_table_here_fills_the_record_without_gaps(self):
        position = 1
        for number, start, width, _, _ in FIELDS:
            self.assertEqual(start, position, number)
            position += width
        self.assertEqual(position, tt.DBF_RECORD_SIZE)
        for number, start in KNOWN_POSITIONS.items():
            self.assertEqual(FIELDS[number - 1][1], start, number)


class SampleReadBack(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.log = tt.source_path("data", "sample", "USERLOG.BBS").read_bytes()
        cls.output = convert(cls.log)
        cls.directory = tempfile.TemporaryDirectory(prefix="tallyvane-dbf-")
        cls.path = f"{cls.directory.name}/USERLOG.DBF"
        with open(cls.path, "wb") as table:
            table.write(cls.output)

    @classmethod
    def tearDownClass(cls):
        cls.directory.cleanup()

    def test_the_sample_has_records(self):
        self.assertGreater(len(user_records(self.log)), 0)
        self.assertEqual(len(self.log) % tt.USER_RECORD_SIZE, 0)

    def test_the_header_describes_the_fields_in_order(self):
        table = DBF(self.path, encoding="cp437", raw=True)
        self.assertEqual(len(table), len(user_records(self.log)))
        self.assertEqual([f.length for f in table.fields], [w for _, _, w, _, _ in FIELDS])

    def test_every_raw_field_holds_what_the_input_bytes_imply(self):
        table = DBF(self.path, encoding="cp437", raw=True)
        names = [f.name for f in table.fields]
        records = list(table)
        self.assertEqual(len(records), len(user_records(self.log)))
        for index, (row, record) in enumerate(zip(records, user_records(self.log))):
            for name, number, want in zip(names, range(1, 126), field_bytes(record)):
                if row[name] != want:
                    self.fail(f"record {index} field {number} ({name}): "
                              f"expected {want!r}, got {row[name]!r}")

    def test_every_typed_field_reads_back_as_its_value(self):
        table = DBF(self.path, encoding="cp437")
        fields = table.fields
        for index, (row, record) in enumerate(zip(table, user_records(self.log))):
            for field, number, stored in zip(fields, range(1, 126), field_bytes(record)):
                want = typed_value(field.type, stored)
                if row[field.name] != want:
                    self.fail(f"record {index} field {number} ({field.name}, type "
                              f"{field.type}): expected {want!r}, got {row[field.name]!r}")


def record_with(**bytes_at):
    """A zero record with the given bytes placed: at_<offset>=b'...'."""
    record = bytearray(tt.USER_RECORD_SIZE)
    for key, value in bytes_at.items():
        offset = int(key.removeprefix("at_"))
        record[offset:offset + len(value)] = value
    return bytes(record)


class HandMadeRecords(unittest.TestCase):
    RECORDS = [
        ("all zero", bytes(512)),
        ("all FFh", b"\xff" * 512),
        ("names and a text ending at byte 383",
         record_with(at_0=b"JOHN Q. PUBLIC\0Anytown, USA\0ignored",
                     at_256=b"one\0two\0\0four\0" + b"F" * 40 + b"\0six\0seven\0eight\0",
                     at_375=b"lastword")),
        ("a name with no NUL", record_with(at_0=b"N" * 50)),
        ("a 50-character field 65 text", record_with(at_170=b"T" * 50 + b"\0behind")),
        ("byte 169 at 9", record_with(at_169=b"\x09")),
        ("byte 169 at 10", record_with(at_169=b"\x0a")),
        ("byte 169 at 254", record_with(at_169=b"\xfe")),
        ("byte 169 at 255", record_with(at_169=b"\xff")),
        ("byte 242 at 10h", record_with(at_242=b"\x10")),
        ("byte 242 at 61h", record_with(at_242=b"\x61")),
        ("big-endian field 49", record_with(at_133=b"\x12\x34")),
        ("smallest Long32 in field 81", record_with(at_252=b"\x00\x00\x00\x80")),
        ("dates and times", record_with(at_74=b"\x0c\x1f\x5f\x09\x05",
                                        at_243=b"\x01\x02\x64", at_440=b"\x7b\xff\x00")),
        ("cp437 letters and control bytes in raw fields",
         record_with(at_50=b"\x81\x9b\xe0\x1a\r\n\0\xff", at_64=b"\xc9\xcd\xbb",
                     at_130=b"\x00\x01\x02", at_124=b"\x1a\x1a\x1a\x1a", at_247=b"\x1a")),
    ]

    def test_hand_made_records_convert_field_by_field(self):
        log = b"".join(record for _, record in self.RECORDS)
        output = convert(log)
        self.assertEqual(output, expected_output(tt.template_bytes(), log),
                         first_difference(output, log))

    def test_random_records_convert_field_by_field(self):
        generator = random.Random(51)
        records = []
        for _ in range(400):
            # Random bytes with NULs sprinkled in, so the text areas split.
            record = bytearray(generator.randbytes(512))
            for _ in range(generator.randrange(0, 40)):
                record[generator.randrange(512)] = 0
            records.append(bytes(record))
        log = b"".join(records)
        output = convert(log)
        self.assertEqual(output, expected_output(tt.template_bytes(), log),
                         first_difference(output, log))


if __name__ == "__main__":
    unittest.main()
