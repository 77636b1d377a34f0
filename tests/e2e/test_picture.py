"""The final picture the program prints when stdout is not a terminal, whole,
for a normal end and for stops whose message runs on into the next row."""

import unittest

import tallyvane_testing as tt

# Code page 437 frame and title characters as they print in UTF-8.
TOP_LEFT, TOP_RIGHT, BOTTOM_LEFT, BOTTOM_RIGHT = "\u250c", "\u2510", "\u2514", "\u2518"
HORIZONTAL, VERTICAL = "\u2500", "\u2502"
TITLE_OPEN, TITLE_CLOSE = "\u2562", "\u255f"  # characters 182 and 199


class Page:
    """80x25 cells; writes run on into the next row at the right edge."""

    def __init__(self):
        self.cells = [" "] * (tt.SCREEN_COLUMNS * tt.SCREEN_ROWS)

    def write(self, column, row, text):
        start = (row - 1) * tt.SCREEN_COLUMNS + column - 1
        for i, character in enumerate(text[:80]):
            self.cells[start + i] = character

    def box(self, left, top, right, bottom):
        self.write(left, top, TOP_LEFT + HORIZONTAL * (right - left - 1) + TOP_RIGHT)
        for row in range(top + 1, bottom):
            self.write(left, row, VERTICAL)
            self.write(right, row, VERTICAL)
        self.write(left, bottom, BOTTOM_LEFT + HORIZONTAL * (right - left - 1) + BOTTOM_RIGHT)

    def centered(self, row, text):
        self.write(40 - len(text) // 2, row, text)

    def printed(self):
        rows = ["".join(self.cells[r * 80:(r + 1) * 80]).rstrip() for r in range(25)]
        while rows and not rows[-1]:
            rows.pop()
        return "".join(row + "\n" for row in rows)


def status_layout():
    page = Page()
    page.box(1, 1, 80, 10)
    page.centered(3, "Tallyvane, Version 1.10, 18/03/95")
    page.centered(6, "This program will export your TBBS userlog (USERLOG.BBS) to a dBase")
    page.centered(7, "file (USERLOG.DBF).")
    page.box(11, 11, 71, 17)
    page.write(13, 11, TITLE_OPEN + " Progress " + TITLE_CLOSE)
    page.box(11, 18, 71, 22)
    page.write(13, 18, TITLE_OPEN + " Errors / Status " + TITLE_CLOSE)
    return page


def converting(page, count, written):
    page.write(13, 12, f"There are {count} users in the TBBS userlog file")
    page.write(13, 15, "Converting TBBS user data to xBase format....")
    page.write(13, 16, "Currently converting record #")
    if written:
        page.write(43, 16, str(written).ljust(8))


class FinalPicture(unittest.TestCase):
    def assertPicture(self, result, page):
        self.assertEqual(result.stdout, page.printed(), "\n" + result.stdout)

    def test_a_normal_end(self):
        result = tt.run({"USERLOG.BBS": tt.random_log(7), "UL_BLANK.DBF": tt.template_bytes()})
        self.assertEqual(result.returncode, 0, result.describe())
        page = status_layout()
        converting(page, 7, 7)
        page.write(13, 20, "No Errors: a total of 7 records were output")
        self.assertPicture(result, page)

    def test_an_empty_log_leaves_the_counter_unwritten(self):
        result = tt.run({"USERLOG.BBS": b"", "UL_BLANK.DBF": tt.template_bytes()})
        self.assertEqual(result.returncode, 0, result.describe())
        page = status_layout()
        converting(page, 0, 0)
        page.write(13, 20, "No Errors: a total of 0 records were output")
        self.assertPicture(result, page)

    def test_a_missing_template_is_the_only_line_after_the_layout(self):
        result = tt.run({})
        self.assertEqual(result.returncode, 1, result.describe())
        page = status_layout()
        page.write(13, 20, '<< ERROR >> Unable to find file "UL_BLANK.DBF"')
        self.assertPicture(result, page)

    def test_a_long_message_runs_on_into_row_21(self):
        # 70 characters: the last two land at columns 1 and 2 of row 21, and
        # the box's right frame on row 20 is written over.
        message = "<< ERROR >> UL_BLANK.DBF is incorrect length, should be 4034, but is 0"
        self.assertEqual(len(message), 70)
        result = tt.run({"USERLOG.BBS": b"", "UL_BLANK.DBF": b""})
        self.assertEqual(result.returncode, 2, result.describe())
        page = status_layout()
        page.write(13, 20, message)
        self.assertPicture(result, page)

    def test_a_stop_in_the_record_loop_keeps_the_counter(self):
        log = tt.random_log(2) + b"\0" * 10
        result = tt.run({"USERLOG.BBS": log, "UL_BLANK.DBF": tt.template_bytes()})
        self.assertEqual(result.returncode, 4, result.describe())
        page = status_layout()
        converting(page, 2, 2)
        page.write(13, 20, "<< ERROR >> Program Error: Tried to read beyond eof")
        self.assertPicture(result, page)


if __name__ == "__main__":
    unittest.main()
