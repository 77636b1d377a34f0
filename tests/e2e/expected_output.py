"""What USERLOG.DBF must hold for a given user log, worked out here on its own
from the field table (not by calling the program's code), so that the tests
can compare the program's output with it byte for byte.

FIELDS lists the 125 output fields in record order as (number, position,
width, kind, value), where value(record) gives the field's bytes before they
are fitted to the width and kind is "text", "number", "logical" or "raw".
"""

from tallyvane_testing import (DBF_RECORD_SIZE, END_OF_FILE_BYTE, HEADER_SIZE,
                               RECORD_COUNT_OFFSET, USER_RECORD_SIZE)

NUL = b"\0"


def word16(record, offset):
    return record[offset] | record[offset + 1] << 8


def long32(record, offset):
    return int.from_bytes(record[offset:offset + 4], "little", signed=True)


def two_digits(value):
    # Zero-filled to two; three-digit values keep their first two digits.
    return str(value).rjust(2, "0")[:2].encode()


def date_text(record, offset):
    # Year byte last in the group, then month, then day; century always 19.
    return (b"19" + two_digits(record[offset + 2]) + two_digits(record[offset])
            + two_digits(record[offset + 1]))


def time_text(record, offset):
    return two_digits(record[offset]) + two_digits(record[offset + 1])


def bit_pattern(byte):
    return bytes(ord("X") if byte & (1 << bit) else ord(".")
                 for bit in range(7, -1, -1))


def token(area, index):
    """Token `index` (from 0) of a NUL-separated area; empty past the last."""
    pieces = area.split(NUL)
    return pieces[index] if index < len(pieces) else b""


def _build_fields():
    fields = []  # (width, kind, value) in record order

    def text(width, value):
        fields.append((width, "text", value))

    def number(width, value):
        fields.append((width, "number", value))

    def logical(value):
        fields.append((1, "logical", value))

    def flag(offset, mask):
        logical(lambda r: bool(r[offset] & mask))

    def byte(width, offset):
        number(width, lambda r: r[offset])

    def w16(offset):
        number(5, lambda r: word16(r, offset))

    def l32(offset):
        number(10, lambda r: long32(r, offset))

    name = lambda i: (lambda r: token(r[0:50], i))
    text(30, name(0))                                    # 1
    text(30, name(0))                                    # 2
    text(30, name(1))                                    # 3
    text(8, lambda r: r[50:58])                          # 4
    byte(3, 58)                                          # 5
    text(8, lambda r: bit_pattern(r[59]))                # 6
    text(8, lambda r: bit_pattern(r[60]))                # 7
    byte(3, 61)                                          # 8
    for mask in (0x01, 0x02, 0x04, 0x40):                # 9-12
        flag(62, mask)
    byte(3, 63)                                          # 13
    text(6, lambda r: r[64:67] + r[130:133])             # 14
    w16(67)                                              # 15
    byte(1, 69)                                          # 16
    w16(70)                                              # 17
    for mask in (0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40):  # 18-24
        flag(72, mask)
    byte(3, 73)                                          # 25
    for group in range(10):                              # 26-45
        start = 74 + 5 * group
        text(8, lambda r, o=start: date_text(r, o))
        text(4, lambda r, o=start + 3: time_text(r, o))
    text(8, lambda r: r[124:128] + r[159:162] + r[241:242])  # 46
    text(8, lambda r: bit_pattern(r[128]))               # 47
    text(8, lambda r: bit_pattern(r[129]))               # 48
    number(5, lambda r: 256 * r[133] + r[134])           # 49, big-endian
    l32(135)                                             # 50
    l32(139)                                             # 51
    l32(143)                                             # 52
    byte(3, 147)                                         # 53
    byte(3, 148)                                         # 54
    w16(149)                                             # 55
    w16(151)                                             # 56
    w16(153)                                             # 57
    byte(2, 155)                                         # 58
    w16(156)                                             # 59
    byte(2, 158)                                         # 60
    w16(162)                                             # 61
    byte(2, 164)                                         # 62
    l32(165)                                             # 63
    number(3, lambda r: r[169] if r[169] <= 9 else (r[169] + 1) & 0xFF)  # 64
    text(64, lambda r: token(r[170:234], 0))             # 65
    w16(234)                                             # 66
    w16(236)                                             # 67
    flag(238, 0x80)                                      # 68
    flag(238, 0x40)                                      # 69
    byte(2, 239)                                         # 70
    byte(2, 240)                                         # 71
    number(1, lambda r: r[242] & 0x03)                   # 72
    number(1, lambda r: r[242] & 0x10)                   # 73
    number(1, lambda r: (r[242] >> 5) & 0x03)            # 74
    flag(242, 0x80)                                      # 75
    text(8, lambda r: date_text(r, 243))                 # 76
    flag(246, 0x01)                                      # 77
    flag(246, 0x02)                                      # 78
    fields.append((1, "raw", lambda r: r[247:248]))      # 79
    w16(250)                                             # 80
    l32(252)                                             # 81
    for index in range(7):                               # 82-88
        text(30, lambda r, i=index: token(r[256:384], i))
    for group in range(18):                              # 89-124
        start = 386 + 3 * group
        w16(start)
        byte(2, start + 2)
    text(8, lambda r: date_text(r, 440))                 # 125

    table, position = [], 1
    for number_, (width, kind, value) in enumerate(fields, start=1):
        table.append((number_, position, width, kind, value))
        position += width
    return table


FIELDS = _build_fields()

# Where the field table places a few fields: guards the table above against a
# slip in a width.
KNOWN_POSITIONS = {1: 1, 14: 128, 26: 155, 46: 275, 49: 299, 64: 381, 65: 384,
                   79: 478, 82: 494, 89: 704, 124: 828, 125: 830}


def fit(kind, width, value):
    """The field's bytes as stored: text left-aligned and blank-filled, numbers
    right-aligned; anything too long keeps its leading characters."""
    if kind == "number":
        return str(value).rjust(width)[:width].encode()
    if kind == "logical":
        return b"T" if value else b"F"
    return bytes(value)[:width].ljust(width, b" ")


def field_bytes(record):
    """The 125 fields of one user record, as stored, in order."""
    return [fit(kind, width, value(record))
            for _, _, width, kind, value in FIELDS]


def expected_record(record):
    assert len(record) == USER_RECORD_SIZE
    out = b" " + b"".join(field_bytes(record))  # not deleted
    assert len(out) == DBF_RECORD_SIZE
    return out


def header_with_count(template, count):
    header = bytearray(template[:HEADER_SIZE])
    header[RECORD_COUNT_OFFSET:RECORD_COUNT_OFFSET + 4] = count.to_bytes(4, "little")
    return bytes(header)


def user_records(log):
    whole = len(log) // USER_RECORD_SIZE
    return [log[i * USER_RECORD_SIZE:(i + 1) * USER_RECORD_SIZE]
            for i in range(whole)]


def expected_output(template, log):
    """USERLOG.DBF after a complete run over `log` (whole records only)."""
    records = user_records(log)
    return (header_with_count(template, len(records))
            + b"".join(expected_record(r) for r in records)
            + bytes([END_OF_FILE_BYTE]))
