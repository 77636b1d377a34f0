"""Run the built tallyvane as a user would, for the end-to-end and screen tests.

`run()` writes the given files into a fresh temporary directory, runs the
program there (binary from $TALLYVANE) and returns a `Result`: the exit code,
stdout, stderr, the regular files the directory holds afterwards, and, when the
program ran on a pseudo-terminal, that terminal's settings before and after.

Without `terminal=True` the child gets a session of its own and no controlling
terminal, so it can never read or change the terminal of whoever runs the
tests. With `terminal=True` a fresh pseudo-terminal becomes its controlling
terminal and its stdin; keys given in `keys` are written to the master before
the program starts, so they wait in the terminal's input queue.

When stdout is not a terminal the program prints its final 80x25 picture on
stdout, one line per row with trailing blanks and trailing empty rows dropped;
`Result.row()`, `Result.message()` and `Result.counter()` read it.

Environment: TALLYVANE (the binary), TALLYVANE_SOURCE_DIR (the repository),
TALLYVANE_MAKE_SAMPLE_LOG (the sample log generator).
"""

import fcntl
import os
import pathlib
import random
import select
import shutil
import struct
import subprocess
import tempfile
import termios
import threading
from dataclasses import dataclass, field

SCREEN_COLUMNS = 80
SCREEN_ROWS = 25
MESSAGE_COLUMN = 13     # failure and summary lines start here, on row 20
MESSAGE_ROW = 20
COUNTER_COLUMN = 43     # the running record counter, 8 cells on row 16
COUNTER_ROW = 16
COUNTER_WIDTH = 8

USER_RECORD_SIZE = 512
DBF_RECORD_SIZE = 838
HEADER_SIZE = 4033      # the template's header, copied to the output
TEMPLATE_SIZE = 4034    # the header plus the template's end-of-file byte
END_OF_FILE_BYTE = 0x1A
RECORD_COUNT_OFFSET = 4  # 32-bit little-endian record count in the header


def binary():
    return os.environ["TALLYVANE"]


def source_path(*parts):
    """A path inside the repository."""
    return pathlib.Path(os.environ["TALLYVANE_SOURCE_DIR"], *parts)


def template_bytes():
    """The shipped template, data/UL_BLANK.DBF."""
    return source_path("data", "UL_BLANK.DBF").read_bytes()


def expected_template_checksum():
    """The 16-bit byte sum of the shipped template's header."""
    return sum(template_bytes()[:HEADER_SIZE]) & 0xFFFF


def make_sample_log(count, seed=None):
    """The bytes of a user log of `count` records from the sample generator."""
    with tempfile.TemporaryDirectory(prefix="tallyvane-log-") as directory:
        path = os.path.join(directory, "USERLOG.BBS")
        args = [os.environ["TALLYVANE_MAKE_SAMPLE_LOG"], path, str(count)]
        if seed is not None:
            args.append(str(seed))
        subprocess.run(args, check=True, timeout=120)
        with open(path, "rb") as log:
            return log.read()


def random_log(count, seed=1):
    """A user log of `count` records of seeded random bytes."""
    return random.Random(seed).randbytes(count * USER_RECORD_SIZE)


def raw_input_modes(attrs):
    """Turns off line editing, echo and signal keys in a termios list, so that
    keys written ahead (Ctrl-C included) reach the program as bytes."""
    attrs[3] &= ~(termios.ICANON | termios.ECHO | termios.ISIG)


@dataclass
class Result:
    returncode: int             # negative: ended by that signal
    stdout: str
    stderr: str
    files: dict                 # name -> bytes, regular files only
    entries: list               # every name in the directory, sorted
    links: dict = field(default_factory=dict)   # symlink name -> target
    termios_before: list = None  # the pseudo-terminal's settings, if any
    termios_after: list = None
    terminal_output: bytes = b""  # what was written to the pseudo-terminal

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


def _child_environment(changes):
    env = {key: value for key, value in os.environ.items()
           if not key.startswith("LC_") and key != "LANG"}
    env.update(LANG="C.UTF-8", LC_ALL="C.UTF-8")
    for key, value in (changes or {}).items():
        if value is None:
            env.pop(key, None)
        else:
            env[key] = value
    return env


def _write_files(directory, files):
    for name, content in (files or {}).items():
        target = directory / name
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
        terminal_modes=None, screen_on_terminal=False, stdin_from_terminal=True,
        stdin_data=None, preexec=None, while_running=None, env=None, timeout=120):
    """Runs the program once in a fresh directory and returns a Result.

    files: name -> bytes or a path to copy. args: the command line after the
    program's name. read_only: names made mode 0444.
    prepare(directory): called last before the run (symlinks and the like).
    terminal: a fresh pseudo-terminal (80x25) is the controlling terminal and
      stdin. terminal_modes(attrs) may change its termios list first (see
      raw_input_modes); `keys` are then written to it; the settings read back
      after that are `termios_before`. screen_on_terminal: stdout and stderr
      go to the terminal too, and `terminal_output` holds what was written.
      stdin_from_terminal=False gives the child /dev/null as stdin instead.
    stdin_data: bytes for a stdin pipe (in place of /dev/null or the terminal).
    preexec(): runs in the child just before the program (resource limits).
    while_running(process, slave_fd, termios_before): called once the child
      has started (slave_fd and termios_before are None without a terminal).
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

        master = slave = None
        drain = None
        before = after = None
        if terminal:
            master, slave = os.openpty()
            fcntl.ioctl(slave, termios.TIOCSWINSZ,
                        struct.pack("HHHH", SCREEN_ROWS, SCREEN_COLUMNS, 0, 0))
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

        out = slave if screen_on_terminal else subprocess.PIPE
        if stdin_data is not None:
            stdin = subprocess.PIPE
        elif terminal and stdin_from_terminal:
            stdin = slave
        else:
            stdin = subprocess.DEVNULL
        try:
            process = subprocess.Popen(
                [binary(), *args], cwd=directory, env=_child_environment(env),
                stdin=stdin, stdout=out, stderr=out, preexec_fn=child_setup)
            try:
                if while_running is not None:
                    while_running(process, slave, before)
                stdout, stderr = process.communicate(stdin_data, timeout=timeout)
            except BaseException:
                process.kill()
                process.wait()
                raise
            if terminal:
                after = termios.tcgetattr(slave)
        finally:
            if drain is not None:
                drain.stopping.set()
                drain.join(timeout=5)
            for fd in (slave, master):
                if fd is not None:
                    os.close(fd)

        found, entries, links = _collect(directory)
        return Result(
            returncode=process.returncode,
            stdout=(stdout or b"").decode("utf-8", "replace"),
            stderr=(stderr or b"").decode("utf-8", "replace"),
            files=found, entries=entries, links=links,
            termios_before=before, termios_after=after,
            terminal_output=b"".join(drain.chunks) if drain else b"")
