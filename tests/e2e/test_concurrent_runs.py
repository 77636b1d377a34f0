"""Many conversions at once, each in its own folder on its own log: the runs
share nothing (no fixed temporary name, no lock, nothing outside the current
folder), so every table must come out as if each had run alone."""

import os
import pathlib
import subprocess
import tempfile
import unittest

import tallyvane_testing as tt
from expected_output import expected_output, expected_record, header_with_count, user_records

RUNS = 32


def log_for(run):
    """A different log for every run; every eighth ends in a part record."""
    log = tt.random_log(100 + 13 * run, seed=1000 + run)
    if run % 8 == 7:
        log += bytes(range(run))  # 7, 15, 23 or 31 bytes short of a record
    return log


def expected_table(template, log):
    if len(log) % tt.USER_RECORD_SIZE == 0:
        return expected_output(template, log)
    records = user_records(log)
    return (header_with_count(template, len(records))
            + b"".join(expected_record(r) for r in records))


class ConcurrentRuns(unittest.TestCase):
    def test_32_runs_at_once_each_give_their_own_table(self):
        template = tt.template_bytes()
        with tempfile.TemporaryDirectory(prefix="tallyvane-concurrent-") as top:
            folders, logs = [], []
            for run in range(RUNS):
                folder = pathlib.Path(top, f"run{run:02}")
                folder.mkdir()
                log = log_for(run)
                (folder / "USERLOG.BBS").write_bytes(log)
                (folder / "UL_BLANK.DBF").write_bytes(template)
                folders.append(folder)
                logs.append(log)

            # Every process is started before the first one is waited for.
            processes = [
                subprocess.Popen([tt.binary()], cwd=folder, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                 start_new_session=True)
                for folder in folders]
            outcomes = []
            for process in processes:
                try:
                    stdout, stderr = process.communicate(timeout=300)
                except subprocess.TimeoutExpired:
                    for p in processes:
                        p.kill()
                    raise
                outcomes.append((process.returncode, stdout, stderr))

            for run, (folder, log, (code, stdout, stderr)) in enumerate(
                    zip(folders, logs, outcomes)):
                with self.subTest(run=run):
                    whole = len(log) % tt.USER_RECORD_SIZE == 0
                    self.assertEqual(code, 0 if whole else 4, stdout.decode() + stderr.decode())
                    self.assertEqual(sorted(os.listdir(folder)),
                                     ["UL_BLANK.DBF", "USERLOG.BBS", "USERLOG.DBF"])
                    self.assertEqual((folder / "USERLOG.BBS").read_bytes(), log)
                    self.assertEqual((folder / "UL_BLANK.DBF").read_bytes(), template)
                    table = (folder / "USERLOG.DBF").read_bytes()
                    self.assertTrue(table == expected_table(template, log),
                                    f"run {run}: the table differs from its log's")
                    count = len(log) // tt.USER_RECORD_SIZE
                    message = (f"No Errors: a total of {count} records were output" if whole
                               else "Program Error: Tried to read beyond eof")
                    self.assertIn(message, stdout.decode())


if __name__ == "__main__":
    unittest.main()
