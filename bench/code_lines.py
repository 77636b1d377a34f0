#!/usr/bin/env python3
"""Counts the cache lines of code the record loop runs for every record.

Runs tallyvane under callgrind on the bench's generated users with standard
output in a file, taking each instruction's own count, and counts the
64-byte lines of code that hold an instruction run at least once a record
(as often as there are users, or more). Each record's two system calls
leave little of the program's code in the processor's caches, so that each
of these lines is fetched afresh for every record: the number of lines is
as much a part of what a record costs as its instructions are. Like the
instruction count, it is the same on every machine that runs the same build.

    bench/code_lines.py BUILD_DIR [USERS] [--by-function]

BUILD_DIR holds the built tallyvane and make_sample_log; USERS is 20,000
unless given. --by-function also lists the program's lines by the function
that holds most of their instructions run. Needs valgrind. A figure to
compare, never a test.
"""

import bisect
import collections
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

import instructions

LINE_BYTES = 64
POSITION = re.compile(r"^0x([0-9a-f]+) (\d+)")


def instruction_counts(build, directory):
    """How often each instruction ran: {(object, address): count}."""
    profile = directory / "callgrind.out"
    code = subprocess.call(
        [instructions.VALGRIND, "--tool=callgrind", f"--callgrind-out-file={profile}",
         "--dump-instr=yes", "--dump-line=no", "--compress-pos=no", "--compress-strings=no",
         str(build / "tallyvane")],
        cwd=directory, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        stdin=subprocess.DEVNULL, start_new_session=True)
    if code != 0:
        sys.exit(f"tallyvane under callgrind ended with {code} in {directory}")
    counts = collections.Counter()
    binary = None
    after_call = False
    with open(profile) as lines:
        for line in lines:
            if line.startswith("ob="):
                binary = pathlib.Path(line[3:].strip()).name
            elif line.startswith("calls="):
                after_call = True  # the next position line holds the call's inclusive cost
            else:
                match = POSITION.match(line)
                if match and not after_call:
                    counts[(binary, int(match.group(1), 16))] += int(match.group(2))
                after_call = False
    return counts


def functions_of(program):
    """The program's functions as sorted (start, name) pairs, from nm."""
    listing = subprocess.run(["nm", "-C", "--defined-only", str(program)],
                             capture_output=True, text=True, check=True).stdout
    functions = []
    for entry in listing.splitlines():
        fields = entry.split(None, 2)
        if len(fields) == 3 and fields[1] in "tTwW":
            functions.append((int(fields[0], 16), fields[2]))
    return sorted(functions)


def lines_run_every_record(build, users=instructions.USERS):
    """The lines of code run every record: {(object, line): addresses run}."""
    with tempfile.TemporaryDirectory(prefix="tallyvane-code-lines-") as scratch:
        counts = instruction_counts(build, instructions.make_folder(scratch, "log", build, users))
    lines = collections.defaultdict(list)
    for (binary, address), count in counts.items():
        if count >= users:
            lines[(binary, address // LINE_BYTES)].append(address)
    return lines


def summary(lines, users=instructions.USERS):
    """The figure as one line, for this script and for record_loop.py."""
    return (f"code run every record: {len(lines)} lines of {LINE_BYTES} bytes"
            f" ({len(lines) * LINE_BYTES / 1024:.1f} KB)   (callgrind, {users:,} users)")


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    by_function = "--by-function" in sys.argv[1:]
    if not args:
        sys.exit(__doc__)
    if shutil.which(instructions.VALGRIND) is None:
        sys.exit("valgrind is missing: apt-get install valgrind")
    build = pathlib.Path(args[0]).resolve()
    users = int(args[1]) if len(args) > 1 else instructions.USERS

    lines = lines_run_every_record(build, users)
    print(summary(lines, users))
    by_object = collections.Counter(binary for binary, _ in lines)
    print("  " + ", ".join(f"{binary} {n}" for binary, n in by_object.most_common()))
    if by_function:
        functions = functions_of(build / "tallyvane")
        starts = [start for start, _ in functions]
        owners = collections.Counter()
        for (binary, _), addresses in lines.items():
            if binary != "tallyvane":
                continue
            names = collections.Counter(
                functions[bisect.bisect_right(starts, a) - 1][1] for a in addresses)
            owners[names.most_common(1)[0][0]] += 1
        for name, n in owners.most_common():
            print(f"{n:6}  {name}")


if __name__ == "__main__":
    main()
