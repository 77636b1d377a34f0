"""The user log that the reader tests convert: a few hundred users that between
them meet every edge a reader of the table can trip on.

- plausible users from the sample generator;
- one user of 512 zero bytes and one of 512 FFh bytes;
- 256 users where user j holds byte (j + offset) mod 256 at each offset, so
  that every byte value stands at every offset of the record once;
- hand-made users: NULs at the start, in the middle and at the end of the
  fields copied as they are, extreme 32-bit values, zero and FFh date groups,
  cp437 letters and box characters, leading blanks, and tab, CR, LF, VT, FF
  and 1Ah inside texts.
"""

import tallyvane_testing as tt

PLAUSIBLE_USERS = 120
PLAUSIBLE_SEED = 11


def long32(value):
    return value.to_bytes(4, "little", signed=True)


# (what the user is made to show, {offset: bytes written over a plausible user})
HAND_MADE = [
    ("NUL first in every field copied as it is",
     {50: b"\0BCDEFGH", 64: b"\0BC", 130: b"DEF", 124: b"\0BCD", 159: b"EFG",
      241: b"H", 247: b"\0"}),
    ("NUL in the middle of them",
     {50: b"ABC\0EFGH", 64: b"AB\0", 130: b"\0EF", 124: b"ABCD", 159: b"\0FG",
      241: b"H"}),
    ("NUL last in them",
     {50: b"ABCDEFG\0", 64: b"ABC", 130: b"DE\0", 124: b"ABCD", 159: b"EFG",
      241: b"\0", 247: b"\0"}),
    ("blanks before a NUL, and a lone blank",
     {50: b"AB  \0\0CD", 64: b"A  ", 130: b"\0\0\0", 124: b"    ", 159: b"  \0",
      241: b"Z", 247: b" "}),
    ("the extreme 32-bit values",
     {135: long32(-2**31), 139: long32(2**31 - 1), 143: long32(-1),
      165: long32(-999999999), 252: long32(-1000000000)}),
    ("small negative and positive 32-bit values",
     {135: long32(-9), 139: long32(10), 143: long32(999999999),
      165: long32(1000000000), 252: long32(0)}),
    ("zero date and time groups",
     {74: bytes(5), 79: bytes(5), 243: bytes(3), 440: bytes(3)}),
    ("FFh date and time groups",
     {74: b"\xff" * 5, 119: b"\xff" * 5, 243: b"\xff" * 3, 440: b"\xff" * 3}),
    ("cp437 letters and box characters",
     {0: b"J\x81RGEN M\x94LLER\0\xc9\xcd\xcd\xbb \xba\xc8\xbc \xb0\xb1\xb2\xdb\0",
      170: b"\xe1\x9b\xe0 \x84\x8e\x99\x9a\xa4\xa5 \x9c\x9d\xf8\xfd\0",
      256: b"\xda\xc4\xbf\0\xc0\xc4\xd9\0\xa0\x82\xa1\xa2\xa3\0",
      50: b"\x80\x9f\xa0\xe0\xef\xf0\xfe\xff", 247: b"\xb3"}),
    ("leading blanks",
     {0: b"   LEADING\0  TWO\0", 170: b"    INDENTED\0",
      256: b" ONE\0  TWO\0   THREE\0 \0", 50: b"  AB    ", 64: b" A ",
      130: b"  B"}),
    ("tab, CR, LF and 1Ah inside texts",
     {0: b"TAB\tCR\rLF\nSUB\x1aEND\0\r\nCRLF\r\n\0",
      170: b"\t\x0b\x0c\r\n LEAD AND TRAIL \r\n\t\0",
      256: b"\r\n\0\x1a\x1a\0\t\0\x0b\x0cVT FF\x0c\x0b\0 \r \0A\rB\r\0\n\0",
      50: b"\tAB\r\n\x0b\x0c ", 247: b"\t"}),
    ("control characters at the edges of the copied fields",
     {50: b"\x1a\x1c\x1d\x1e\x1f\x7f\x0b\n", 64: b"\r\n\t", 130: b"\x1a\x1a\x1a",
      247: b"\x1a"}),
]


def latin_square_users():
    return [bytes((j + offset) % 256 for offset in range(tt.USER_RECORD_SIZE))
            for j in range(256)]


def hand_made_users(base):
    users = []
    for _, changes in HAND_MADE:
        user = bytearray(base)
        for offset, data in changes.items():
            user[offset:offset + len(data)] = data
        assert len(user) == tt.USER_RECORD_SIZE
        users.append(bytes(user))
    return users


def readers_log():
    plausible = tt.make_sample_log(PLAUSIBLE_USERS, seed=PLAUSIBLE_SEED)
    base = plausible[:tt.USER_RECORD_SIZE]
    return b"".join([plausible, bytes(tt.USER_RECORD_SIZE),
                     b"\xff" * tt.USER_RECORD_SIZE, *latin_square_users(),
                     *hand_made_users(base)])
