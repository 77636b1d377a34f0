"""A window resized during a run is redrawn whole at the next frame: a
terminal that lost its picture in the resize gets all of it back."""

import unittest

import terminal_harness as th

RECORDS = 32767  # the largest count the record counter holds
START_COLUMNS, START_ROWS = 72, 22


def title_shown(screen):
    return any("Tallyvane, Version" in row for row in screen.text_rows())


class ResizeTest(unittest.TestCase):

    def test_resized_window_gets_the_whole_picture_back(self):
        template = th.shipped_template()
        if template is None:
            self.fail("no shipped template at " + th.shipped_template_path())
        workdir = th.WorkDir()
        self.addCleanup(workdir.cleanup)
        workdir.write(th.TEMPLATE_NAME, template)
        workdir.write(th.INPUT_NAME, th.user_log(RECORDS))

        session = th.TerminalSession(th.program_path(), workdir.path,
                                     columns=START_COLUMNS, rows=START_ROWS)
        self.addCleanup(session.close)
        if not session.pump_until(title_shown):
            self.fail("the run ended before its first frame was seen")
        if not session.stop():
            self.skipTest("the run of %d records ended before it could be "
                          "stopped" % RECORDS)
        session.resize(th.SCREEN_COLUMNS, th.SCREEN_ROWS)
        session.screen.lose_contents()
        session.resume()
        result = session.finish()

        self.assertEqual(result.exit_code, 0)
        problems = th.picture_differences(result.screen,
                                          th.load_picture("complete_32767"))
        self.assertEqual(problems, [], "\n" + "\n".join(problems))
        self.assertEqual((result.screen.cursor.x + 1,
                          result.screen.cursor.y + 1), (1, th.CURSOR_ROW))
        self.assertFalse(result.screen.cursor.hidden)
        self.assertEqual(result.termios_after, result.termios_before)


if __name__ == "__main__":
    unittest.main()
