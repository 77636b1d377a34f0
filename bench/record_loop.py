#!/usr/bin/env python3
"""Times whole runs of tallyvane on a large generated user log, with the
status screen drawn live in a pseudo-terminal and with stdout redirected to a
file, side by side in one run, and prints the figures and their ratio.

The live screen draws at most a few dozen frames a second, so the ratio
should stay near 1 however many records there are.

    bench/record_loop.py BUILD_DIR [RECORDS] [ROUNDS]

BUILD_DIR holds the built `tallyvane` and `make_sample_log`.
"""

import os
import pathlib
import pty
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent


def run_redirected(binary, directory):
    with open(directory / "run.log", "wb") as out:
        start = time.perf_counter()
        code = subprocess.call([binary], cwd=directory, stdout=out,
                               stderr=subprocess.STDOUT,  # its one line, as in a batch log
                               stdin=subprocess.DEVNULL, start_new_session=True)
        return time.perf_counter() - start, code


def run_live(binary, directory):
    start = time.perf_counter()
    pid, master = pty.fork()
    if pid == 0:
        os.chdir(directory)
        os.environ.update(TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
        os.execv(binary, [binary])
    drawn = 0
    while True:
        try:
            chunk = os.read(master, 65536)
        except OSError:
            break
        if not chunk:
            break
        drawn += len(chunk)
    _, status = os.waitpid(pid, 0)
    os.close(master)
    return time.perf_counter() - start, os.waitstatus_to_exitcode(status), drawn


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = pathlib.Path(sys.argv[1]).resolve()
    records = int(sys.argv[2]) if len(sys.argv) > 2 else 100_000
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    binary = str(build / "tallyvane")

    with tempfile.TemporaryDirectory(prefix="tallyvane-bench-") as scratch:
        directory = pathlib.Path(scratch)
        shutil.copy(ROOT / "data" / "UL_BLANK.DBF", directory)
        subprocess.check_call([str(build / "make_sample_log"),
                               str(directory / "USERLOG.BBS"), str(records), "1995"])
        live, redirected, frame_bytes = [], [], 0
        for _ in range(rounds):  # interleaved, so that machine noise hits both
            seconds, code = run_redirected(binary, directory)
            if code != 0:
                sys.exit(f"redirected run ended with {code}")
            redirected.append(seconds)
            seconds, code, frame_bytes = run_live(binary, directory)
            if code != 0:
                sys.exit(f"live run ended with {code}")
            live.append(seconds)

    live_median = statistics.median(live)
    redirected_median = statistics.median(redirected)
    print(f"records per run:          {records}")
    print(f"rounds:                   {rounds}")
    print(f"redirected, median:       {redirected_median:.3f} s "
          f"({records / redirected_median:,.0f} records/s)")
    print(f"live terminal, median:    {live_median:.3f} s "
          f"({records / live_median:,.0f} records/s)")
    print(f"bytes drawn per live run: {frame_bytes}")
    print(f"live / redirected:        {live_median / redirected_median:.2f}")


if __name__ == "__main__":
    main()
