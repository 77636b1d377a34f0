#!/usr/bin/env python3
"""Counts the instructions the record loop spends on one record, and prints it.

Runs tallyvane under callgrind (valgrind's instruction counter) on two logs of
the bench's generated users, the large and the small count, with standard
output in a file; the difference of the two totals divided by the difference
of the counts is what one record costs, with the start and the end of the
run taken out. Unlike a time, the figure is the same on every machine that
runs the same build, however loaded it is.

    bench/instructions.py BUILD_DIR [USERS] [SMALL_USERS] [--by-place]

BUILD_DIR holds the built tallyvane and make_sample_log; USERS is 20,000 and
SMALL_USERS 1,000 unless given. --by-place also prints, for each source file
and function, the instructions a record it accounts for (most useful on a
build with line information, -g, where inlined code keeps its file). Needs
valgrind (Debian's package "valgrind"). A figure to compare, never a test.
"""

import collections
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
USERS = 20_000
SMALL_USERS = 1_000
VALGRIND = "valgrind"


def make_folder(parent, name, build, users):
    directory = pathlib.Path(parent) / name
    directory.mkdir()
    shutil.copy(ROOT / "data" / "UL_BLANK.DBF", directory)
    subprocess.check_call([str(build / "make_sample_log"),
                           str(directory / "USERLOG.BBS"), str(users), "1995"])
    return directory


def count(build, directory):
    """Runs tallyvane under callgrind in `directory`; gives the profile's path."""
    profile = directory / "callgrind.out"
    with open(directory / "run.log", "wb") as out:
        code = subprocess.call(
            [VALGRIND, "--tool=callgrind", f"--callgrind-out-file={profile}",
             "--dump-instr=no", str(build / "tallyvane")],
            cwd=directory, stdout=out, stderr=subprocess.DEVNULL,
            stdin=subprocess.DEVNULL, start_new_session=True)
    if code != 0:
        sys.exit(f"tallyvane under callgrind ended with {code} in {directory}")
    return profile


def read_profile(profile):
    """The total, and the instructions of each (file, function) pair.

    Reads callgrind's own format: "fl=", "fi=" and "fe=" name the file of the
    lines that follow (the last two for inlined code), "fn=" the function, and
    a cost line is a line number and its instructions. Names are given once
    with a number, "(12) name", and later by the number alone. The calls'
    inclusive costs ("calls=" and the line after it) are not self costs and
    are skipped.
    """
    names = {}
    costs = collections.Counter()
    total = 0
    file_name = function = ""
    skip_next = False

    def name_of(value):
        match = re.match(r"\((\d+)\)(?: (.*))?", value)
        if not match:
            return value
        if match.group(2) is not None:
            names[(kind, match.group(1))] = match.group(2)
        return names.get((kind, match.group(1)), value)

    for line in profile.read_text(errors="replace").splitlines():
        if skip_next:
            skip_next = False
            continue
        if line.startswith("summary:") or line.startswith("totals:"):
            total = int(line.split()[1])
            continue
        key, _, value = line.partition("=")
        if key in ("fl", "fi", "fe"):
            kind = "fl"  # the three share one table of names
            file_name = name_of(value)
        elif key == "fn":
            kind = "fn"
            function = name_of(value)
        elif key in ("cfl", "cfi", "cfn"):
            kind = "fn" if key == "cfn" else "fl"
            name_of(value)  # defines the name, if it is new
        elif key == "calls":
            skip_next = True
        elif line[:1].isdigit() or line[:1] in "+-*":
            fields = line.split()
            if len(fields) >= 2:
                costs[(file_name, function)] += int(fields[1])
    return total, costs


def per_record(build, users=USERS, small_users=SMALL_USERS):
    """The instructions a record, and those of each (file, function) pair."""
    with tempfile.TemporaryDirectory(prefix="tallyvane-instructions-") as scratch:
        large_total, large = read_profile(count(build, make_folder(scratch, "large", build, users)))
        small_total, small = read_profile(
            count(build, make_folder(scratch, "small", build, small_users)))
    records = users - small_users
    places = {place: (large[place] - small.get(place, 0)) / records for place in large}
    return (large_total - small_total) / records, places


def summary(figure, users=USERS, small_users=SMALL_USERS):
    """The figure as one line, for this script and for record_loop.py."""
    return (f"instructions a record: {figure:,.0f}"
            f"   (callgrind, {users:,} users less {small_users:,})")


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    by_place = "--by-place" in sys.argv[1:]
    if not args:
        sys.exit(__doc__)
    if shutil.which(VALGRIND) is None:
        sys.exit("valgrind is missing: apt-get install valgrind")
    build = pathlib.Path(args[0]).resolve()
    users = int(args[1]) if len(args) > 1 else USERS
    small_users = int(args[2]) if len(args) > 2 else SMALL_USERS
    if users <= small_users:
        sys.exit("USERS must be above SMALL_USERS")

    figure, places = per_record(build, users, small_users)
    print(summary(figure, users, small_users))
    if by_place:
        for (file_name, function), cost in sorted(places.items(), key=lambda kv: -kv[1]):
            if cost < 1:
                break
            print(f"{cost:8,.0f}  {pathlib.Path(file_name).name:24} {function}")


if __name__ == "__main__":
    main()
