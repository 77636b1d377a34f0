"""Run the built tallyvane as a user would, for the end-to-end and screen tests.

Two ways to run it, one `Result`:

- `run()` writes the given files into a fresh temporary directory, runs the
  program there and returns the exit code, stdout, stderr, the regular files
  the directory holds afterwards, and, when it ran on a pseudo-terminal, that
  terminal's settings before and after. Without `terminal=True` the child gets
  a session of its own and no controlling terminal, so it can never read or
  change the terminal of whoever runs the tests. With `terminal=True` a fresh
  pseudo-terminal becomes its controlling terminal and its stdin; keys given
  in `keys` are written to the master before the program starts, so they wait
  in the terminal's input queue.
- `TerminalSession` runs it in a window of its own (a pseudo-terminal as its
  controlling terminal, stdin, stdout and stderr) and feeds every byte it
  writes into `PcScreen`, a pyte screen that keeps the sixteen PC text
  colours, erases whole rows the way a terminal with background-colour erase
  does, and counts the events that mean text went past the window: wraps at
  the right edge, characters stacked in the last column, and scrolls. The
  session can be stopped, resumed, resized and signalled while it runs.

When stdout is not a terminal the program prints its final 80x25 picture on
stdout, one line per row with trailing blanks and trailing empty rows dropped;
`Result.row()`, `Result.message()` and `Result.counter()` read it.

Expected pictures live in screen/fixtures/NAME.txt: 25 rows of text, one line
per row (trailing blanks left out), a line starting with "---", then 25 rows of
colour letters (see COLOUR_LETTERS; trailing dots left out). A placeholder
such as {expected} is replaced by a value given by the test; in a colour row
it stands for as many "W" cells as the value has characters. A row that grows
past 80 columns that way continues at column 1 of the next row, as the PC
screen does. They are the one oracle of the picture, whether it is read off a
terminal or printed as plain text.

Environment: TALLYVANE (the binary), TALLYVANE_SOURCE_DIR (the repository),
TALLYVANE_MAKE_SAMPLE_LOG (the sample log generator); in a cross build also
TALLYVANE_TARGET_PROGRAM and TALLYVANE_EMULATOR (see install_program).
"""

import errno
import fcntl
import os
import pathlib
import random
import select
import shlex
import shutil
import signal
import struct
import subprocess
import tempfile
import termios
import threading
import time
from dataclasses import dataclass, field

import pyte

# -- the screen ---------------------------------------------------------------

SCREEN_COLUMNS = 80
SCREEN_ROWS = 25
CURSOR_ROW = 23         # where every run parks the cursor, at column 1
MESSAGE_COLUMN = 13     # failure and summary lines start here, on row 20
MESSAGE_ROW = 20
COUNTER_COLUMN = 43     # the running record counter, 8 cells on row 16
COUNTER_ROW = 16
COUNTER_WIDTH = 8

# -- the files ----------------------------------------------------------------

TEMPLATE_NAME = "UL_BLANK.DBF"
INPUT_NAME = "USERLOG.BBS"
OUTPUT_NAME = "USERLOG.DBF"

USER_RECORD_SIZE = 512
DBF_RECORD_SIZE = 838
HEADER_SIZE = 4033      # the template's header, copied to the output and summed
TEMPLATE_SIZE = 4034    # the header plus the template's end-of-file byte
END_OF_FILE_BYTE = 0x1A
RECORD_COUNT_OFFSET = 4  # 32-bit little-endian record count in the header

# -- the messages -------------------------------------------------------------

ERROR_PREFIX = "<< ERROR >> "
ABORT_MESSAGE = "Abort requested by user......"
# What a run finds in place of the output when a test puts it there first.
EARLIER_OUTPUT = b"an earlier export, left by the last run\x1a"


def summary_line(count):
    """Row 20 after a complete run."""
    return f"No Errors: a total of {count} records were output"


def user_count_line(count):
    """Row 12, once the user log is counted."""
    return f"There are {count} users in the TBBS userlog file"


# -- inputs -------------------------------------------------------------------

def binary():
    return os.environ["TALLYVANE"]


def install_program(destination):
    """Puts the program under test at `destination` (a path of its own), as
    an install would, so that it finds what is installed around it. In a
    cross build $TALLYVANE is a wrapper that starts the build's own program
    under the emulator: there the target's program ($TALLYVANE_TARGET_PROGRAM)
    is copied beside `destination`, which becomes a wrapper of its own that
    starts that copy under the emulator ($TALLYVANE_EMULATOR)."""
    destination = pathlib.Path(destination)
    target = os.environ.get("TALLYVANE_TARGET_PROGRAM")
    if not target:
        shutil.copy(binary(), destination)
        return destination
    program = destination.with_name("." + destination.name + "-target")
    shutil.copy(target, program)
    emulator = " ".join(shlex.quote(word) for word in os.environ["TALLYVANE_EMULATOR"].split())
    destination.write_text(f'#!/bin/sh\nexec {emulator} {shlex.quote(str(program))} "$@"\n')
    destination.chmod(0o755)
    return destination


def on_windows():
    """True when the program under test is tallyvane.exe, which $TALLYVANE
    runs through Wine."""
    return os.path.basename(binary()).startswith("wine-")


def text_lines(text):
    """`text` with the line ends the program's C library writes: CR LF on
    Windows."""
    return text.replace("\n", "\r\n") if on_windows() else text


def source_path(*parts):
    """A path inside the repository."""
    return pathlib.Path(os.environ["TALLYVANE_SOURCE_DIR"], *parts)


def template_bytes():
    """The shipped template, data/UL_BLANK.DBF."""
    return source_path("data", TEMPLATE_NAME).read_bytes()


def template_checksum(data):
    """The 16-bit byte sum of a template's header, as the program checks it."""
    return sum(data[:HEADER_SIZE]) & 0xFFFF


def expected_template_checksum():
    """The byte sum of the shipped template's header."""
    return template_checksum(template_bytes())


def make_sample_log(count, seed=None):
    """The bytes of a user log of `count` records from the sample generator."""
    with tempfile.TemporaryDirectory(prefix="tallyvane-log-") as directory:
        path = os.path.join(directory, INPUT_NAME)
        args = [os.environ["TALLYVANE_MAKE_SAMPLE_LOG"], path, str(count)]
        if seed is not None:
            args.append(str(seed))
        subprocess.run(args, check=True, timeout=120)
        with open(path, "rb") as log:
            return log.read()


def random_log(count, seed=1):
    """A user log of `count` records of seeded random bytes."""
    return random.Random(seed).randbytes(count * USER_RECORD_SIZE)


class SparseLog:
    """A user log of `records` records of zeros as a sparse file, so that a
    huge one costs no disk, kept outside the run's directory (the harness
    reads that back whole). Its `prepare` hook for run() links USERLOG.BBS to
    it and notes the run's directory as `directory`. Removed by cleanup()."""

    def __init__(self, records):
        self._holder = tempfile.TemporaryDirectory(prefix="tallyvane-sparse-")
        self.path = os.path.join(self._holder.name, INPUT_NAME)
        self.directory = None
        with open(self.path, "wb") as log:
            log.truncate(records * USER_RECORD_SIZE)

    def prepare(self, directory):
        self.directory = directory
        os.symlink(self.path, directory / INPUT_NAME)

    def table_size(self):
        """The size of the run's USERLOG.DBF so far; -1 while there is none."""
        try:
            return os.path.getsize(self.directory / OUTPUT_NAME)
        except (OSError, TypeError):
            return -1

    def cleanup(self):
        self._holder.cleanup()


# A log no test waits to see converted: hours of records.
ENDLESS_RECORDS = 2**31


def records_in_table(table):
    """The whole records behind the header of a table's bytes."""
    return max(0, len(table) - HEADER_SIZE) // DBF_RECORD_SIZE


# -- pseudo-terminals ---------------------------------------------------------

def open_terminal(columns=SCREEN_COLUMNS, rows=SCREEN_ROWS):
    """A fresh pseudo-terminal (master, slave) with a window of that size."""
    master, slave = os.openpty()
    set_window(slave, columns, rows)
    return master, slave


def set_window(fd, columns, rows):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))


def raw_input_modes(attrs):
    """Turns off line editing, echo and signal keys in a termios list, so that
    keys written ahead (Ctrl-C included) reach the program as bytes."""
    attrs[3] &= ~(termios.ICANON | termios.ECHO | termios.ISIG)


def returncode_of(status):
    """A wait status as subprocess gives it: the exit code, or minus the
    signal that ended the process."""
    if os.WIFSIGNALED(status):
        return -os.WTERMSIG(status)
    return os.WEXITSTATUS(status)


# -- the result of a run ------------------------------------------------------

@dataclass
class Result:
    returncode: int             # negative: ended by that signal
    stdout: str = ""
    stderr: str = ""
    files: dict = field(default_factory=dict)   # name -> bytes, regular files only
    entries: list = field(default_factory=list)  # every name in the directory, sorted
    links: dict = field(default_factory=dict)   # symlink name -> target
    tree: dict = field(default_factory=dict)    # "folder/name" -> bytes, every regular file
    termios_before: list = None  # the pseudo-terminal's settings, if any
    termios_after: list = None
    terminal_output: bytes = b""  # what was written to the pseudo-terminal
    screen: "PcScreen" = None     # the window at the end (TerminalSession)

    def rows(self):
        """The final picture as 25 rows of 80 characters."""
        lines = self.stdout.split("\n")
        if lines and lines[-1] == "":
            lines.pop()
        lines += [""] * (SCREEN_ROWS - len(lines))
        return [line.ljust(SCREEN_COLUMNS) for line in lines]

    def row(self, number):
        """Row `number` (counted from 1) of the final picture, 80 wide."""
        return self.rows()[number - 1]

    def message(self):
        """The line written at column 13 of row 20, including the part that
        ran on into row 21 when it was longer than the 68 cells to the edge.
        A message that ends inside the box leaves its right frame (column 71)
        behind; that is not part of it."""
        line = self.stdout.split("\n")
        row20 = line[MESSAGE_ROW - 1] if len(line) >= MESSAGE_ROW else ""
        text = row20[MESSAGE_COLUMN - 1:]
        if len(row20) < SCREEN_COLUMNS:
            return text.rstrip().removesuffix("\u2502").rstrip()
        # Ran on: row 21 holds the rest from column 1, before the box's frame.
        return text + self.row(MESSAGE_ROW + 1)[:10].rstrip()

    def counter(self):
        """The record counter on row 16 (blank when never written)."""
        start = COUNTER_COLUMN - 1
        return self.row(COUNTER_ROW)[start:start + COUNTER_WIDTH].rstrip()

    def describe(self):
        """A short account of the run for assertion messages."""
        return (f"exit {self.returncode}\n--- stdout ---\n{self.stdout}"
                f"--- stderr ---\n{self.stderr}")


def _child_environment(changes, window=False):
    """The child's environment: ours in a UTF-8 locale (C.UTF-8), then
    `changes` (a value of None removes the variable). A run in a window of
    its own also gets that window's terminal type and no inherited size."""
    env = {key: value for key, value in os.environ.items()
           if not key.startswith("LC_") and key != "LANG"}
    env.update(LANG="C.UTF-8", LC_ALL="C.UTF-8")
    if window:
        for key in ("COLUMNS", "LINES"):
            env.pop(key, None)
        env["TERM"] = "xterm-256color"
    for key, value in (changes or {}).items():
        if value is None:
            env.pop(key, None)
        else:
            env[key] = value
    return env


def _write_files(directory, files):
    for name, content in (files or {}).items():
        target = directory / name
        target.parent.mkdir(parents=True, exist_ok=True)
        if isinstance(content, (bytes, bytearray)):
            target.write_bytes(content)
        else:
            shutil.copyfile(content, target)


def _collect(directory):
    files, links = {}, {}
    entries = sorted(os.listdir(directory))
    for name in entries:
        path = directory / name
        if path.is_symlink():
            links[name] = os.readlink(path)
        elif path.is_file():
            files[name] = path.read_bytes()
    return files, entries, links


def _collect_tree(directory):
    return {path.relative_to(directory).as_posix(): path.read_bytes()
            for path in sorted(directory.rglob("*"))
            if path.is_file() and not path.is_symlink()}


class _Drain(threading.Thread):
    """Reads the pseudo-terminal master so the child never blocks on output."""

    def __init__(self, master):
        super().__init__(daemon=True)
        self.master = master
        self.chunks = []
        self.stopping = threading.Event()

    def run(self):
        while True:
            ready, _, _ = select.select([self.master], [], [], 0.05)
            if ready:
                try:
                    chunk = os.read(self.master, 65536)
                except OSError:
                    return
                if not chunk:
                    return
                self.chunks.append(chunk)
            elif self.stopping.is_set():
                return


def run(files=None, *, args=(), read_only=(), prepare=None, terminal=False, keys=b"",
        terminal_modes=None, screen_on_terminal=False, stdout_pipe=False,
        stdin_from_terminal=True, stdin_data=None, preexec=None, while_running=None,
        keys_when=None, before_collect=None, env=None, timeout=120, cwd="."):
    """Runs the program once in a fresh directory and returns a Result.

    files: name -> bytes or a path to copy; a name may lead through folders
      ("archive/USERLOG.BBS"). args: the command line after the program's
      name, or a function of the run's directory giving it. read_only: names
      made mode 0444. cwd: the folder, inside the run's directory, that the
      program starts in.
    prepare(directory): called last before the run (symlinks and the like).
    terminal: a fresh pseudo-terminal (80x25) is the controlling terminal and
      stdin. terminal_modes(attrs) may change its termios list first (see
      raw_input_modes); `keys` are then written to it; the settings read back
      after that are `termios_before`. screen_on_terminal: stdout and stderr
      go to the terminal too, and `terminal_output` holds what was written.
      Otherwise stdout is a file (as in `tallyvane > run.log`), or with
      stdout_pipe a pipe (as in `tallyvane | less`, where the program leaves
      the terminal alone); stderr is a pipe. Without a terminal both are pipes.
      stdin_from_terminal=False gives the child /dev/null as stdin instead.
    stdin_data: bytes for a stdin pipe (in place of /dev/null or the terminal).
    preexec(): runs in the child just before the program (resource limits).
    while_running(process, slave_fd, termios_before): called once the child
      has started (slave_fd and termios_before are None without a terminal).
    before_collect(directory): called once the program has ended, before
      the directory's files are read (to make a folder listable again).
    keys_when: (ready, keys): with a terminal, `keys` are typed on it once
      ready() holds (polled every millisecond, for at most 10 s, while the
      program runs), after while_running.
    env: variables to set or (with the value None) remove; the child runs
      in a UTF-8 locale (C.UTF-8) unless told otherwise.
    """
    with tempfile.TemporaryDirectory(prefix="tallyvane-run-") as name:
        directory = pathlib.Path(name)
        _write_files(directory, files)
        for entry in read_only:
            os.chmod(directory / entry, 0o444)
        if prepare is not None:
            prepare(directory)
        if callable(args):
            args = args(directory)

        master = slave = None
        drain = None
        before = after = None
        if terminal:
            master, slave = open_terminal()
            if terminal_modes is not None:
                attrs = termios.tcgetattr(slave)
                terminal_modes(attrs)
                termios.tcsetattr(slave, termios.TCSANOW, attrs)
            if keys:
                os.write(master, keys)
            before = termios.tcgetattr(slave)
            drain = _Drain(master)
            drain.start()

        def child_setup():
            os.setsid()
            if terminal:
                fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
            if preexec is not None:
                preexec()

        out = err = subprocess.PIPE
        stdout_file = None
        if screen_on_terminal:
            out = err = slave
        elif terminal and not stdout_pipe:
            # Outside the run's directory, so that it is not one of its files.
            stdout_file = tempfile.TemporaryFile(prefix="tallyvane-stdout-")
            out = stdout_file
        if stdin_data is not None:
            stdin = subprocess.PIPE
        elif terminal and stdin_from_terminal:
            stdin = slave
        else:
            stdin = subprocess.DEVNULL
        try:
            process = subprocess.Popen(
                [binary(), *args], cwd=directory / cwd, env=_child_environment(env),
                stdin=stdin, stdout=out, stderr=err, preexec_fn=child_setup)
            try:
                if while_running is not None:
                    while_running(process, slave, before)
                if keys_when is not None:
                    ready, typed = keys_when
                    deadline = time.monotonic() + 10
                    while (not ready() and process.poll() is None
                           and time.monotonic() < deadline):
                        time.sleep(0.001)
                    os.write(master, typed)
                stdout, stderr = process.communicate(stdin_data, timeout=timeout)
            except BaseException:
                process.kill()
                process.wait()
                raise
            if terminal:
                after = termios.tcgetattr(slave)
            if stdout_file is not None:
                stdout_file.seek(0)
                stdout = stdout_file.read()
        finally:
            if stdout_file is not None:
                stdout_file.close()
            if drain is not None:
                drain.stopping.set()
                drain.join(timeout=5)
            for fd in (slave, master):
                if fd is not None:
                    os.close(fd)

        if before_collect is not None:
            before_collect(directory)
        found, entries, links = _collect(directory)
        tree = _collect_tree(directory)
        return Result(
            returncode=process.returncode,
            stdout=(stdout or b"").decode("utf-8", "replace"),
            stderr=(stderr or b"").decode("utf-8", "replace"),
            files=found, entries=entries, links=links, tree=tree,
            termios_before=before, termios_after=after,
            terminal_output=b"".join(drain.chunks) if drain else b"")


# -- a run in a window of its own ----------------------------------------------

# Fixture colour letters: foreground and background as PC text colours.
COLOUR_LETTERS = {
    "W": (15, 0),
    "Y": (14, 0),
    "G": (10, 0),
    "R": (12, 0),
}
CLEARED = "."  # a cell no text reaches: blank on background 0

FIXTURE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                           "screen", "fixtures")

ALTERNATE_SCREEN_MODES = {47, 1047, 1049}

RUN_TIMEOUT_SECONDS = 60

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


class TerminalSession:
    """One run of the program in a window of its own."""

    def __init__(self, workdir, columns=SCREEN_COLUMNS,
                 rows=SCREEN_ROWS, typed=b"", stdout_path=None,
                 extra_env=None, program=None):
        """Starts `program` (the built tallyvane unless given) in `workdir`;
        `typed` waits in the keyboard queue, and stdout goes to the file
        `stdout_path` when given. extra_env as `changes` of run()'s env."""
        self.screen = PcScreen(columns, rows)
        self.stream = pyte.ByteStream(self.screen)
        self.output = bytearray()
        self.returncode = None
        self._status = None
        self._output_held = False
        self.master, self.slave = open_terminal(columns, rows)
        self.termios_before = termios.tcgetattr(self.slave)
        if typed:
            os.write(self.master, typed)
        stdout_fd = -1
        if stdout_path is not None:
            stdout_fd = os.open(stdout_path,
                                os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
        env = _child_environment(extra_env, window=True)
        program = program or binary()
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
        self.returncode = returncode_of(status)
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

    def stop(self, signal_number=signal.SIGSTOP):
        """Stops the child with SIGSTOP, or with `signal_number` (SIGTSTP,
        which it may handle first). False if it had already ended."""
        if self._reap():
            return False
        os.kill(self.pid, signal_number)
        pid, status = os.waitpid(self.pid, os.WUNTRACED)
        if not os.WIFSTOPPED(status):
            self._status = status
            self.returncode = returncode_of(status)
            return False
        # The child cannot write now; take in what is still on the way.
        while self._read_available(0.2):
            pass
        return True

    def hold_output(self):
        """Suspends the terminal's output: the child's next write to it waits,
        so that a run cannot end, until resume() lets it go on."""
        termios.tcflow(self.slave, termios.TCOOFF)
        self._output_held = True

    def resume(self):
        """Lets a stopped child go on, and its output with it when held."""
        if self._output_held:
            termios.tcflow(self.slave, termios.TCOON)
            self._output_held = False
        os.kill(self.pid, signal.SIGCONT)

    def resize(self, columns, rows):
        """Changes the window; the kernel tells the child with SIGWINCH."""
        self.screen.resize(lines=rows, columns=columns)
        set_window(self.slave, columns, rows)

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
            return Result(returncode=self.returncode, screen=self.screen,
                          termios_before=self.termios_before,
                          termios_after=termios_after,
                          terminal_output=bytes(self.output))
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


def run_in_terminal(workdir, **kwargs):
    """Runs the program in a TerminalSession to its end; its Result."""
    session = TerminalSession(workdir, **kwargs)
    try:
        return session.finish()
    finally:
        session.close()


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
