#!/usr/bin/env python3
"""Times the record loop against the I/O floor, and prints the figures.

Generates a user log of plausible users in a scratch folder, then runs, in
turn and for the given number of rounds:

  floor   bench/io_floor: the run's reads and writes and nothing else
  file    tallyvane with standard output redirected to a file
  live    tallyvane in a pseudo-terminal of 80x25, the status screen drawn

and prints the records per second of each (median over the rounds), the
median over the rounds of each run's ratio to the floor of its own round,
with the lowest and highest of those ratios and the ratio of its fastest
run to the floor's fastest, the peak resident set size of tallyvane at
10,000 users and at the full count, the instructions a record that
bench/instructions.py counts and the lines of code a record runs that
bench/code_lines.py counts (when valgrind is installed), the figures that
do not move with the machine. Interleaving the rounds lets the load of a
shared machine hit all three alike. A figure to compare, never a test.

    bench/record_loop.py [--cpu N] [--rest SECONDS] [--cold]
                         [--beside OTHER_BUILD_DIR]... BUILD_DIR [USERS] [ROUNDS]

BUILD_DIR holds the built tallyvane, io_floor and make_sample_log; USERS is
1,000,000 and ROUNDS 5 unless given. --cpu N runs every measured program,
the floor and tallyvane alike, on processor N alone (this script and its
reading of the live runs' terminal stay free): on a shared machine the runs
then move less from one round to the next. Before each run the table of
the run before is removed and the script rests 3 seconds (--rest), then
writes to memory an eighth larger than the run's table and frees it (not
with --cold): see prepare(). --beside runs the tallyvane of another build (its
folder holding tallyvane and make_sample_log: another commit, another
compiler) in the same rounds, to a file and live, each round taking the
builds in turn from a different one: two builds compared so share the
floor of every round, where two runs of the script, one after the other,
may each meet another machine. The scratch folder (512 bytes a user) is
made under $TMPDIR and removed at the end. Needs GNU time (Debian's
package "time") for the peak RSS.
"""

import fcntl
import mmap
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

# Seconds of rest before each run, once the run before's table is removed.
REST = 3.0

# Whether each run's table goes into memory just written to and freed.
WARM = True

PAGE = mmap.PAGESIZE


def prepare(directory, table_bytes):
    """Puts the machine in the same state before every run.

    Removes the table of the run before and rests REST seconds, so that the
    kernel is done with the memory the removal freed. Then, unless --cold,
    writes to memory an eighth larger than the run's table, page by page,
    and frees it: the run's table goes into those pages. On a virtual
    machine that hands the memory its guest frees back to the host (free
    page reporting, some two seconds after the freeing), a page the host
    took back costs a fault in the host when the guest writes to it again:
    a run straight behind another met such pages or not by its timing
    alone, and its time moved by half. Written to and freed just before
    the run, every page of the table is in the guest's hands, as it always
    is on a machine of its own.
    """
    (directory / "USERLOG.DBF").unlink(missing_ok=True)
    time.sleep(REST)
    if WARM:
        size = (table_bytes + table_bytes // 8) // PAGE * PAGE + PAGE
        with mmap.mmap(-1, size) as memory:
            for offset in range(0, size, PAGE):
                memory[offset] = 1


def table_size(directory, users):
    """The bytes of the table a run writes in `directory`: the template's
    header, the records of the length it gives, and the end byte."""
    header = (directory / "UL_BLANK.DBF").read_bytes()[:12]
    header_bytes, record_bytes = struct.unpack_from("<HH", header, 8)
    return header_bytes + record_bytes * users + 1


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
    global CPU, REST, WARM
    args = sys.argv[1:]
    beside = []
    while args[:1] == ["--cold"] or (args[:1] in (["--cpu"], ["--beside"], ["--rest"])
                                     and len(args) >= 2):
        if args[0] == "--cold":
            WARM = False
            args = args[1:]
            continue
        if args[0] == "--cpu":
            CPU = int(args[1])
        elif args[0] == "--rest":
            REST = float(args[1])
        else:
            beside.append(pathlib.Path(args[1]).resolve())
        args = args[2:]
    if not args:
        sys.exit(__doc__)
    if not os.access(TIME, os.X_OK):
        sys.exit(f"{TIME} is missing: apt-get install time")
    build = pathlib.Path(args[0]).resolve()
    users = int(args[1]) if len(args) > 1 else 1_000_000
    rounds = int(args[2]) if len(args) > 2 else 5
    floor = str(build / "io_floor")
    # Each build's runs, named by the build's folder where there are several.
    builds = [build] + beside
    suffix = {b: f" ({b.name})" if beside else "" for b in builds}
    for b in builds:
        for program in ("tallyvane", "make_sample_log"):
            if not os.access(b / program, os.X_OK):
                sys.exit(f"no {program} in {b}")

    with tempfile.TemporaryDirectory(prefix="tallyvane-bench-") as scratch:
        small = instructions.make_folder(scratch, "small", build, SMALL_USERS)
        large = instructions.make_folder(scratch, "large", build, users)
        small_rss = {}
        for b in builds:
            _, code, small_rss[b] = run_to_file(str(b / "tallyvane"), small)
            if code != 0:
                sys.exit(f"{b / 'tallyvane'} at {SMALL_USERS} users ended with {code}")

        runs = {"floor": (None, floor, run_to_file)}
        for b in builds:
            runs["file" + suffix[b]] = (b, str(b / "tallyvane"), run_to_file)
            runs["live" + suffix[b]] = (b, str(b / "tallyvane"), run_live)
        seconds = {name: [] for name in runs}
        table_bytes = table_size(large, users)
        large_rss = {b: 0 for b in builds}
        for turn in range(rounds):
            # The floor first, then the builds from a different one each round.
            order = builds[turn % len(builds):] + builds[:turn % len(builds)]
            names = ["floor"] + [n for b in order for n in runs if runs[n][0] == b]
            for name in names:
                owner, binary, runner = runs[name]
                prepare(large, table_bytes)
                taken, code, rss = runner(binary, large)
                if code != 0:
                    sys.exit(f"{name} run ended with {code}")
                seconds[name].append(taken)
                if owner is not None:
                    large_rss[owner] = max(large_rss[owner], rss)

    where = f"processor {CPU}" if CPU is not None else "any processor"
    warm = ", then the table's memory written to and freed" if WARM else ""
    print(f"users per run: {users:,}   rounds: {rounds}   cores: {os.cpu_count()}   runs on {where}")
    print(f"before each run: the table before removed, {REST:g} s of rest{warm}")
    width = max(len(name) for name in runs)
    for name in runs:
        median = statistics.median(seconds[name])
        line = f"{name:{width}} {users / median:>12,.0f} records/s  (median {median:.3f} s)"
        if name != "floor":
            ratios = [t / f for t, f in zip(seconds[name], seconds["floor"])]
            line += (f"   median ratio to the floor {statistics.median(ratios):.2f}"
                     f" (rounds {min(ratios):.2f} to {max(ratios):.2f}),"
                     f" fastest to fastest {min(seconds[name]) / min(seconds['floor']):.2f}")
        print(line)
    for b in builds:
        print(f"peak RSS of tallyvane{suffix[b]}: {small_rss[b] / 1024:.2f} MiB at {SMALL_USERS:,} "
              f"users, {large_rss[b] / 1024:.2f} MiB at {users:,} users")
    for b in builds:
        if shutil.which(instructions.VALGRIND) is None:
            print("instructions a record: not counted, valgrind is missing (apt-get install valgrind)")
            break
        figure, _ = instructions.per_record(b)
        print(instructions.summary(figure) + suffix[b])
        print(code_lines.summary(code_lines.lines_run_every_record(b)) + suffix[b])


if __name__ == "__main__":
    main()
