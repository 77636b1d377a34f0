"""The same last pictures as seen by tmux, a terminal people use every day,
as a check on the emulator the other screen tests read the program through."""

import os
import shutil
import subprocess
import tempfile
import time
import unittest

import scenarios
import tallyvane_testing as tt

DONE_TITLE = "tallyvane-finished"
WAIT_SECONDS = 60

# (scenario, columns, rows)
CASES = [("complete_3", 80, 25), ("template_length_0", 80, 25),
         ("complete_3", 60, 20), ("template_length_0", 60, 20)]


class TmuxPane:
    """A detached tmux server of its own with one pane running the program."""

    def __init__(self, workdir, columns, rows):
        self.dir = tempfile.mkdtemp(prefix="tallyvane-tmux-")
        self.socket = os.path.join(self.dir, "socket")
        config = os.path.join(self.dir, "tmux.conf")
        with open(config, "w") as f:
            f.write("set -g status off\n")
        self.env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        self.env.pop("TMUX", None)
        # The title is set after the program's last byte, so once tmux shows
        # it every byte before it has been drawn.
        command = ("cd '%s' && '%s'; echo $? > '%s/rc'; "
                   "printf '\\033]2;%s\\007'; exec sleep %d"
                   % (workdir, tt.binary(), self.dir, DONE_TITLE,
                      WAIT_SECONDS))
        self.tmux("-f", config, "new-session", "-d", "-x", str(columns),
                  "-y", str(rows), "-s", "run", command)

    def tmux(self, *args):
        return subprocess.run(["tmux", "-u", "-S", self.socket] + list(args),
                              env=self.env, check=True, capture_output=True,
                              text=True).stdout

    def wait_for_end(self):
        deadline = time.monotonic() + WAIT_SECONDS
        while self.tmux("display", "-p", "-t", "run",
                        "#{pane_title}").strip() != DONE_TITLE:
            if time.monotonic() > deadline:
                raise AssertionError("tallyvane did not end in tmux")
            time.sleep(0.05)
        with open(os.path.join(self.dir, "rc")) as f:
            return int(f.read())

    def close(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"],
                       env=self.env, capture_output=True)
        shutil.rmtree(self.dir, ignore_errors=True)


@unittest.skipUnless(shutil.which("tmux"), "tmux is not installed")
class TmuxPictureTest(unittest.TestCase):

    def test_last_picture_in_tmux(self):
        for name, columns, rows in CASES:
            with self.subTest(scenario=name, window=(columns, rows)):
                scenario = scenarios.BY_NAME[name]
                workdir = tt.WorkDir()
                self.addCleanup(workdir.cleanup)
                values = scenario.prepare(workdir)
                pane = TmuxPane(workdir.path, columns, rows)
                self.addCleanup(pane.close)
                self.assertEqual(pane.wait_for_end(), scenario.exit_code)

                picture = tt.load_picture(scenario.fixture, **values)
                first_row = max(1, tt.CURSOR_ROW - rows + 1)
                want = [row[:columns].rstrip()
                        for row in picture.text[first_row - 1:
                                                first_row - 1 + rows]]
                shown = pane.tmux("capture-pane", "-p", "-t", "run")
                got = [line.rstrip() for line in shown.split("\n")[:rows]]
                self.assertEqual(got, want)
                cursor = pane.tmux("display", "-p", "-t", "run",
                                   "#{cursor_x} #{cursor_y} #{cursor_flag}")
                self.assertEqual(cursor.split(),
                                 ["0", str(tt.CURSOR_ROW - first_row), "1"])


if __name__ == "__main__":
    unittest.main()
