"""Runs tallyvane inside a pseudo-terminal and reads back what a user sees.

The child gets the pty slave as its controlling terminal (the keyboard) and,
unless told otherwise, as stdin, stdout and stderr. Every byte it writes is
fed into a pyte screen of the window's size. The screen tracks colours as the
sixteen PC text colours (pyte itself folds the bright SGR codes 90-97 into
bold), erases whole rows the way a terminal with background-colour erase does,
and counts the events that mean text went past the window: wraps at the right
edge, characters stacked in the last column, and scrolls.

Expected pictures live in fixtures/NAME.txt: 25 rows of text, one line per
row (trailing blanks left out), a line starting with "---", then 25 rows of
colour letters (see COLOUR_LETTERS; trailing dots left out). A placeholder
such as {expected} is replaced by a value given by the test; in a colour row
it stands for as many "W" cells as the value has characters. A row that grows
past 80 columns that way continues at column 1 of the next row, as the PC
screen does.
"""

import errno
import fcntl
import os
import select
import signal
import struct
import tempfile
import termios
import time

import pyte

SCREEN_COLUMNS = 80
SCREEN_ROWS = 25
CURSOR_ROW = 23           # where every run parks the cursor
USER_RECORD_SIZE = 512
TEMPLATE_SUMMED_BYTES = 4033

TEMPLATE_NAME = "UL_BLANK.DBF"
INPUT_NAME = "USERLOG.BBS"

RUN_TIMEOUT_SECONDS = 60

# Fixture colour letters: foreground and background as PC text colours.
COLOUR_LETTERS = {
    "W": (15, 0),
    "Y": (14, 0),
    "G": (10, 0),
    "R": (12, 0),
}
CLEARED = "."  # a cell no text reaches: blank on background 0

FIXTURE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                           "fixtures")

ALTERNATE_SCREEN_MODES = {47, 1047, 1049}

# SGR colour number 0-7 (black, red, green, yellow, blue, magenta, cyan,
# white) to the PC colour with the same look.
_SGR_TO_PC = (0, 4, 2, 6, 1, 5, 3, 7)


class PcScreen(pyte.Screen):
    """A pyte screen that keeps PC colour numbers in Char.fg and Char.bg."""

    def __init__(self, columns, lines):
        super().__init__(columns, lines)
        self.wraps = 0        # text wrapped onto the next row
        self.edge_stacks = 0  # text stacked in the last column (no autowrap)
        self.scrolls = 0      # the picture moved up or down
        self.alternate_screen = False  # drawn where the exit would lose it

    def select_graphic_rendition(self, *attrs, **kwargs):
        if not attrs:
            attrs = (0,)
        fg, bg = self.cursor.attrs.fg, self.cursor.attrs.bg
        codes = list(attrs)
        i = 0
        while i < len(codes):
            code = codes[i]
            if code == 0:
                fg, bg = "default", "default"
            elif 30 <= code <= 37:
                fg = _SGR_TO_PC[code - 30]
            elif 90 <= code <= 97:
                fg = _SGR_TO_PC[code - 90] + 8
            elif 40 <= code <= 47:
                bg = _SGR_TO_PC[code - 40]
            elif 100 <= code <= 107:
                bg = _SGR_TO_PC[code - 100] + 8
            elif code == 39:
                fg = "default"
            elif code == 49:
                bg = "default"
            elif code in (38, 48):
                # 256-colour or direct colour: no PC colour looks like it.
                step = 3 if codes[i + 1:i + 2] == [5] else 5
                value = ("sgr", tuple(codes[i:i + step]))
                if code == 38:
                    fg = value
                else:
                    bg = value
                i += step
                continue
            i += 1
        self.cursor.attrs = self.cursor.attrs._replace(fg=fg, bg=bg)

    def set_mode(self, *modes, **kwargs):
        # pyte has one screen only; a real terminal drops the picture of its
        # alternate screen when the program switches back at exit.
        if kwargs.get("private") and set(modes) & ALTERNATE_SCREEN_MODES:
            self.alternate_screen = True
        super().set_mode(*modes, **kwargs)

    def erase_in_display(self, how=0, private=False):
        # pyte only re-colours cells it has stored before; a terminal erases
        # every cell to the current background.
        if how in (2, 3):
            rows = range(self.lines)
        elif how == 0:
            rows = range(self.cursor.y + 1, self.lines)
        else:
            rows = range(self.cursor.y)
        for y in rows:
            line = self.buffer[y]
            for x in range(self.columns):
                line[x] = self.cursor.attrs
        self.dirty.update(rows)
        if how in (0, 1):
            self.erase_in_line(how)

    def draw(self, data):
        for char in data:
            if self.cursor.x >= self.columns:
                if pyte.modes.DECAWM in self.mode:
                    self.wraps += 1
                else:
                    self.edge_stacks += 1
            super().draw(char)

    def index(self):
        top, bottom = self.margins or (0, self.lines - 1)
        if self.cursor.y == bottom:
            self.scrolls += 1
        super().index()

    def reverse_index(self):
        top, bottom = self.margins or (0, self.lines - 1)
        if self.cursor.y == top:
            self.scrolls += 1
        super().reverse_index()

    def lose_contents(self):
        """Blanks every cell, as a terminal that lost its picture would."""
        self.buffer.clear()
        self.dirty.update(range(self.lines))

    def cell(self, column, row):
        """The Char at a column and row counted from 1."""
        return self.buffer[row - 1][column - 1]

    def text_rows(self):
        return ["".join(self.buffer[y][x].data or " "
                        for x in range(self.columns))
                for y in range(self.lines)]


class RunResult:
    def __init__(self, exit_code, screen, termios_before, termios_after,
                 output):
        self.exit_code = exit_code      # None when killed by a signal
        self.screen = screen
        self.termios_before = termios_before
        self.termios_after = termios_after
        self.output = output            # every byte the terminal received


def _child_environment(extra_env):
    env = {key: value for key, value in os.environ.items()
           if not key.startswith("LC_") and key not in ("LANG", "COLUMNS",
                                                        "LINES")}
    env.update(LANG="C.UTF-8", LC_ALL="C.UTF-8", TERM="xterm-256color")
    env.update(extra_env or {})
    return env


def _set_window(fd, columns, rows):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns,
                                                    0, 0))


class TerminalSession:
    """One run of the program in a window of its own."""

    def __init__(self, program, workdir, columns=SCREEN_COLUMNS,
                 rows=SCREEN_ROWS, typed=b"", stdout_path=None,
                 extra_env=None):
        self.screen = PcScreen(columns, rows)
        self.stream = pyte.ByteStream(self.screen)
        self.output = bytearray()
        self.exit_code = None
        self._status = None
        self.master, self.slave = os.openpty()
        _set_window(self.slave, columns, rows)
        self.termios_before = termios.tcgetattr(self.slave)
        if typed:
            os.write(self.master, typed)
        stdout_fd = -1
        if stdout_path is not None:
            stdout_fd = os.open(stdout_path,
                                os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
        env = _child_environment(extra_env)
        self.pid = os.fork()
        if self.pid == 0:  # the child: nothing here may raise past _exit
            try:
                os.close(self.master)
                os.setsid()
                fcntl.ioctl(self.slave, termios.TIOCSCTTY, 0)
                os.dup2(self.slave, 0)
                os.dup2(stdout_fd if stdout_fd >= 0 else self.slave, 1)
                os.dup2(self.slave, 2)
                os.closerange(3, 1024)
                os.chdir(workdir)
                os.execve(program, [program], env)
            finally:
                os._exit(127)
        if stdout_fd >= 0:
            os.close(stdout_fd)
        self.deadline = time.monotonic() + RUN_TIMEOUT_SECONDS

    # -- reading -----------------------------------------------------------

    def _read_available(self, wait):
        """Reads what the master has within `wait` seconds; False if none."""
        ready, _, _ = select.select([self.master], [], [], wait)
        if not ready:
            return False
        try:
            data = os.read(self.master, 65536)
        except OSError as error:
            if error.errno == errno.EIO:
                return False
            raise
        if not data:
            return False
        self.output += data
        self.stream.feed(data)
        return True

    def _reap(self, flags=os.WNOHANG):
        if self._status is not None:
            return True
        pid, status = os.waitpid(self.pid, flags)
        if pid == 0:
            return False
        if os.WIFSTOPPED(status):
            return False
        self._status = status
        if os.WIFEXITED(status):
            self.exit_code = os.WEXITSTATUS(status)
        return True

    def _check_deadline(self):
        if time.monotonic() > self.deadline:
            self.kill()
            raise AssertionError("tallyvane did not end within %d s"
                                 % RUN_TIMEOUT_SECONDS)

    def pump_until(self, condition):
        """Feeds output until condition(screen) holds or the child ends.

        True when the condition held while the child was still running.
        """
        while True:
            self._check_deadline()
            if condition(self.screen):
                return True
            if self._reap():
                return False
            self._read_available(0.05)

    # -- job control and the window ----------------------------------------

    def stop(self):
        """Stops the child. False if it had already ended."""
        if self._reap():
            return False
        os.kill(self.pid, signal.SIGSTOP)
        pid, status = os.waitpid(self.pid, os.WUNTRACED)
        if not os.WIFSTOPPED(status):
            self._status = status
            if os.WIFEXITED(status):
                self.exit_code = os.WEXITSTATUS(status)
            return False
        # The child cannot write now; take in what is still on the way.
        while self._read_available(0.2):
            pass
        return True

    def resume(self):
        os.kill(self.pid, signal.SIGCONT)

    def resize(self, columns, rows):
        """Changes the window; the kernel tells the child with SIGWINCH."""
        self.screen.resize(lines=rows, columns=columns)
        _set_window(self.slave, columns, rows)

    # -- the end -----------------------------------------------------------

    def finish(self):
        """Waits for the end of the run and takes in every byte it wrote."""
        try:
            while not self._reap():
                self._check_deadline()
                self._read_available(0.05)
            termios_after = termios.tcgetattr(self.slave)
            # The child is gone but its last bytes may still be queued. A
            # marker written behind them through the same slave arrives after
            # all of them.
            marker = b"\x1b]tallyvane-harness-end\x07"
            os.write(self.slave, marker)
            pending = bytearray()
            while not pending.endswith(marker):
                self._check_deadline()
                ready, _, _ = select.select([self.master], [], [], 0.5)
                if ready:
                    pending += os.read(self.master, 65536)
            pending = bytes(pending[:-len(marker)])
            self.output += pending
            self.stream.feed(pending)
            return RunResult(self.exit_code, self.screen, self.termios_before,
                             termios_after, bytes(self.output))
        finally:
            self.close()

    def kill(self):
        if self._status is None:
            try:
                os.kill(self.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self._reap(0)

    def close(self):
        self.kill()
        for fd in (self.master, self.slave):
            try:
                os.close(fd)
            except OSError:
                pass
        self.master = self.slave = -1


def run_in_terminal(program, workdir, **kwargs):
    session = TerminalSession(program, workdir, **kwargs)
    try:
        return session.finish()
    finally:
        session.close()


# -- files of a run ---------------------------------------------------------

def program_path():
    return os.environ["TALLYVANE"]


def shipped_template_path():
    return os.path.join(os.environ["TALLYVANE_SOURCE_DIR"], "data",
                        TEMPLATE_NAME)


def shipped_template():
    """The template that ships with the program, or None while it is absent."""
    path = shipped_template_path()
    if not os.path.isfile(path):
        return None
    with open(path, "rb") as f:
        return f.read()


def template_checksum(data):
    return sum(data[:TEMPLATE_SUMMED_BYTES]) & 0xFFFF


def user_log(records, extra_bytes=0):
    """A user log of whole records with varied bytes, plus a short tail."""
    record = bytes((j * 7 + 3) & 0xFF for j in range(USER_RECORD_SIZE))
    body = b"".join(bytes([i & 0xFF, (i >> 8) & 0xFF]) + record[2:]
                    for i in range(records))
    return body + record[:extra_bytes]


class WorkDir:
    """A temporary current directory for one run."""

    def __init__(self):
        self._dir = tempfile.TemporaryDirectory(prefix="tallyvane-screen-")
        self.path = self._dir.name

    def write(self, name, data):
        with open(os.path.join(self.path, name), "wb") as f:
            f.write(data)

    def file(self, name):
        return os.path.join(self.path, name)

    def cleanup(self):
        self._dir.cleanup()


# -- expected pictures --------------------------------------------------------

class Picture:
    """An expected 80x25 picture: text rows and colour-letter rows."""

    def __init__(self, text, colours):
        self.text = text
        self.colours = colours


def _fold(rows, width, pad):
    """Pads rows to width; a longer row continues on the next row."""
    out = [row.ljust(width, pad) for row in rows]
    for i, row in enumerate(out):
        if len(row) > width:
            spill = row[width:]
            out[i] = row[:width]
            if i + 1 < len(out):
                out[i + 1] = spill + out[i + 1][len(spill):]
    return out


def load_picture(name, **values):
    with open(os.path.join(FIXTURE_DIR, name + ".txt"),
              encoding="utf-8") as f:
        lines = f.read().split("\n")
    separator = next(i for i, line in enumerate(lines)
                     if line.startswith("---"))
    text_rows = lines[:separator]
    colour_rows = lines[separator + 1:separator + 1 + SCREEN_ROWS]
    if len(text_rows) != SCREEN_ROWS or len(colour_rows) != SCREEN_ROWS:
        raise ValueError("fixture %s needs %d text and %d colour rows"
                         % (name, SCREEN_ROWS, SCREEN_ROWS))
    for key, value in values.items():
        token = "{%s}" % key
        text_rows = [row.replace(token, str(value)) for row in text_rows]
        colour_rows = [row.replace(token, "W" * len(str(value)))
                       for row in colour_rows]
    return Picture(_fold(text_rows, SCREEN_COLUMNS, " "),
                   _fold(colour_rows, SCREEN_COLUMNS, CLEARED))


def plain_text(picture):
    """The picture as the program writes it when stdout is not a terminal."""
    rows = [row.rstrip(" ") for row in picture.text]
    while rows and not rows[-1]:
        rows.pop()
    return rows


def picture_differences(screen, picture, first_row=1, columns=None,
                        rows=None):
    """Differences between the window and part of an expected picture.

    Window row 1 shows picture row `first_row`; the window shows `columns`
    columns and `rows` rows of it (default: the whole window). Text is
    compared on every cell; foreground on every cell that shows a glyph;
    background on every written cell. Cleared cells are checked by
    cleared_cell_differences.
    """
    columns = columns or screen.columns
    rows = rows or screen.lines
    problems = []
    for y in range(1, rows + 1):
        picture_row = first_row + y - 1
        want_text = picture.text[picture_row - 1][:columns]
        got_text = "".join(screen.cell(x, y).data or " "
                           for x in range(1, columns + 1))
        if got_text != want_text:
            problems.append("row %d text\n  want |%s|\n  got  |%s|"
                            % (picture_row, want_text, got_text))
            continue
        for x in range(1, columns + 1):
            letter = picture.colours[picture_row - 1][x - 1]
            if letter == CLEARED:
                continue
            want_fg, want_bg = COLOUR_LETTERS[letter]
            char = screen.cell(x, y)
            got_fg = char.fg if char.data.strip() else want_fg
            if (got_fg, char.bg) != (want_fg, want_bg):
                problems.append(
                    "row %d column %d %r: colour want %s on %s, got %s on %s"
                    % (picture_row, x, char.data, want_fg, want_bg,
                       char.fg, char.bg))
    return problems


def cleared_cell_differences(screen, picture, first_row=1, columns=None,
                             rows=None):
    """Cells no text reaches that are not blank on background 0."""
    columns = columns or screen.columns
    rows = rows or screen.lines
    problems = []
    for y in range(1, rows + 1):
        picture_row = first_row + y - 1
        bad = [x for x in range(1, columns + 1)
               if picture.colours[picture_row - 1][x - 1] == CLEARED
               and (screen.cell(x, y).data.strip()
                    or screen.cell(x, y).bg != 0)]
        if bad:
            char = screen.cell(bad[0], y)
            problems.append("row %d: %d cleared cells not blank on 0, first "
                            "column %d %r on background %s"
                            % (picture_row, len(bad), bad[0], char.data,
                               char.bg))
    return problems


def terminal_state_problems(screen):
    """What the run left changed in the terminal's own state at its end."""
    problems = []
    if screen.cursor.hidden:
        problems.append("cursor left hidden")
    if (screen.cursor.attrs.fg, screen.cursor.attrs.bg) != ("default",
                                                            "default"):
        problems.append("colours left set: %s on %s"
                        % (screen.cursor.attrs.fg, screen.cursor.attrs.bg))
    if pyte.modes.DECAWM not in screen.mode:
        problems.append("autowrap left off")
    if screen.alternate_screen:
        problems.append("picture drawn on the alternate screen")
    return problems
