#!/usr/bin/env python3
"""Times the record loop against the I/O floor, and prints the figures.

Generates a user log of plausible users in a scratch folder, then runs, in
turn and for the given number of rounds:

  floor   bench/io_floor: the run's reads and writes and nothing else
  file    tallyvane with standard output redirected to a file
  live    tallyvane in a pseudo-terminal of 80x25, the status screen drawn

and prints the records per second of each (median over the rounds), the
median over the rounds of each run's ratio to the floor of its own round,
the peak resident set size of tallyvane at 10,000 users and at the full
count, the instructions a record that bench/instructions.py counts and the
lines of code a record runs that bench/code_lines.py counts (when valgrind
is installed), the figures that do not move with the machine. Interleaving the rounds lets the load of a shared machine hit all
three alike; the spread of the rounds' ratios is printed beside their
median. A figure to compare, never a test.

    bench/record_loop.py [--cpu N] BUILD_DIR [USERS] [ROUNDS]

BUILD_DIR holds the built tallyvane, io_floor and make_sample_log; USERS is
1,000,000 and ROUNDS 5 unless given. --cpu N runs every measured program,
the floor and tallyvane alike, on processor N alone (this script and its
reading of the live runs' terminal stay free): on a shared machine the runs
then move less from one round to the next. The scratch folder (512 bytes a user)
is made under $TMPDIR and removed at the end. Needs GNU time (Debian's
package "time") for the peak RSS.
"""

import fcntl
import os
import pathlib
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

import code_lines
import instructions

SMALL_USERS = 10_000


# GNU time measures the peak RSS: a child forked from this script would count
# the interpreter's pages, which the kernel carries across exec.
TIME = "/usr/bin/time"


# The processor the measured programs run on; None: wherever the system puts them.
CPU = None


def on_chosen_cpu():
    """In a child about to exec: keeps it, and what it starts, on CPU."""
    if CPU is not None:
        os.sched_setaffinity(0, {CPU})


def timed(binary, directory):
    """The command line, and a function giving its peak RSS in KiB."""
    rss_file = directory / "rss.txt"
    return ([TIME, "-f", "%M", "-o", str(rss_file), binary],
            lambda: int(rss_file.read_text().split()[-1]))


def run_to_file(binary, directory):
    """The program with stdout in a file and no controlling terminal."""
    command, rss = timed(binary, directory)
    with open(directory / "run.log", "wb") as out:
        start = time.perf_counter()
        code = subprocess.call(command, cwd=directory, stdout=out,
                               stderr=subprocess.STDOUT,  # its one line, as in a batch log
                               stdin=subprocess.DEVNULL, start_new_session=True,
                               preexec_fn=on_chosen_cpu)
        seconds = time.perf_counter() - start
    return seconds, code, rss()


def run_live(binary, directory):
    """The program in a fresh 80x25 pseudo-terminal, its output read as drawn."""
    command, rss = timed(binary, directory)
    start = time.perf_counter()
    pid, master = os.forkpty()
    if pid == 0:
        on_chosen_cpu()
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.chdir(directory)
        os.environ.update(TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
        os.execv(command[0], command)
    while True:
        try:
            if not os.read(master, 65536):
                break
        except OSError:
            break
    _, status = os.waitpid(pid, 0)
    seconds = time.perf_counter() - start
    os.close(master)
    return seconds, os.waitstatus_to_exitcode(status), rss()


def main():
    global CPU
    args = sys.argv[1:]
    if args[:1] == ["--cpu"] and len(args) >= 2:
        CPU = int(args[1])
        args = args[2:]
    if not args:
        sys.exit(__doc__)
    if not os.access(TIME, os.X_OK):
        sys.exit(f"{TIME} is missing: apt-get install time")
    build = pathlib.Path(args[0]).resolve()
    users = int(args[1]) if len(args) > 1 else 1_000_000
    rounds = int(args[2]) if len(args) > 2 else 5
    tallyvane = str(build / "tallyvane")
    floor = str(build / "io_floor")

    with tempfile.TemporaryDirectory(prefix="tallyvane-bench-") as scratch:
        small = instructions.make_folder(scratch, "small", build, SMALL_USERS)
        large = instructions.make_folder(scratch, "large", build, users)
        _, code, small_rss = run_to_file(tallyvane, small)
        if code != 0:
            sys.exit(f"tallyvane at {SMALL_USERS} users ended with {code}")

        runs = {"floor": (floor, run_to_file), "file": (tallyvane, run_to_file),
                "live": (tallyvane, run_live)}
        seconds = {name: [] for name in runs}
        large_rss = 0
        for _ in range(rounds):
            for name, (binary, runner) in runs.items():
                taken, code, rss = runner(binary, large)
                if code != 0:
                    sys.exit(f"{name} run ended with {code}")
                seconds[name].append(taken)
                if binary == tallyvane:
                    large_rss = max(large_rss, rss)

    where = f"processor {CPU}" if CPU is not None else "any processor"
    print(f"users per run: {users:,}   rounds: {rounds}   cores: {os.cpu_count()}   runs on {where}")
    for name in runs:
        median = statistics.median(seconds[name])
        line = f"{name:6} {users / median:>12,.0f} records/s  (median {median:.3f} s)"
        if name != "floor":
            ratios = [t / f for t, f in zip(seconds[name], seconds["floor"])]
            line += (f"   median ratio to the floor {statistics.median(ratios):.2f}"
                     f" (rounds {min(ratios):.2f} to {max(ratios):.2f})")
        print(line)
    print(f"peak RSS of tallyvane: {small_rss / 1024:.2f} MiB at {SMALL_USERS:,} users, "
          f"{large_rss / 1024:.2f} MiB at {users:,} users")
    if shutil.which(instructions.VALGRIND) is None:
        print("instructions a record: not counted, valgrind is missing (apt-get install valgrind)")
    else:
        figure, _ = instructions.per_record(build)
        print(instructions.summary(figure))
        print(code_lines.summary(code_lines.lines_run_every_record(build)))


if __name__ == "__main__":
    main()
