"""USERLOG.DBF imported into PostgreSQL: pgdbf's SQL piped into psql, and
GDAL's ogr2ogr, against a server of the test's own. The readers' conventions
and the comparison are test_readers.py's."""

import csv
import glob
import io
import os
import pathlib
import pwd
import re
import shutil
import subprocess
import tempfile
import unittest

from test_readers import TIMEOUT, Converted, run


def postgres_bin(program):
    """The server's programs are off PATH on Debian, one folder per version."""
    found = glob.glob(f"/usr/lib/postgresql/*/bin/{program}")
    found.sort(key=lambda path: [int(part) for part in re.findall(r"\d+", path)])
    return found[-1] if found else program


class IntoPostgreSQL(Converted, unittest.TestCase):
    """pgdbf's SQL piped into psql, and ogr2ogr, against a server of the
    test's own: a fresh cluster in a temporary folder, listening on a unix
    socket there and on no network address, stopped when the class ends, also
    on failure."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.server = pathlib.Path(tempfile.mkdtemp(prefix="tallyvane-postgres-"))
        cls.addClassCleanup(shutil.rmtree, cls.server, ignore_errors=True)
        # The server refuses to run as root; a test run as root (CI) runs it
        # as nobody.
        cls.as_server = []
        if os.geteuid() == 0:
            nobody = pwd.getpwnam("nobody")
            os.chown(cls.server, nobody.pw_uid, nobody.pw_gid)
            cls.as_server = ["runuser", "-u", "nobody", "--"]
        data = cls.server / "data"
        run(cls.as_server + [postgres_bin("initdb"), "-D", str(data), "-E", "UTF8",
                             "--no-locale", "-A", "trust", "-U", "postgres", "--no-sync"],
            quiet=False)
        cls.addClassCleanup(cls.stop_server, data)
        run(cls.as_server + [postgres_bin("pg_ctl"), "-D", str(data), "-l",
                             str(cls.server / "log"), "-w", "-o",
                             f"-k {cls.server} -c listen_addresses='' -c fsync=off", "start"],
            quiet=False)

    @classmethod
    def stop_server(cls, data):
        if (data / "postmaster.pid").exists():
            subprocess.run(cls.as_server + [postgres_bin("pg_ctl"), "-D", str(data),
                                            "-m", "immediate", "-w", "stop"],
                           capture_output=True, timeout=TIMEOUT)

    def psql(self, *args, **kwargs):
        env = dict(os.environ, PGCLIENTENCODING="UTF8")
        return subprocess.run(["psql", "-X", "-q", "-v", "ON_ERROR_STOP=1",
                               "-h", str(self.server), "-U", "postgres",
                               "-d", "postgres", *args],
                              capture_output=True, env=env, timeout=TIMEOUT, **kwargs)

    def test_pgdbf_into_psql(self):
        pgdbf = subprocess.Popen(["pgdbf", "-s", "cp437", str(self.path)],
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        imported = self.psql(stdin=pgdbf.stdout)
        pgdbf.stdout.close()
        self.assertEqual((pgdbf.wait(timeout=TIMEOUT), pgdbf.stderr.read()), (0, b""))
        pgdbf.stderr.close()
        self.assertEqual(imported.returncode, 0, imported.stderr)

        # A fresh table that only had rows copied in holds them in that order.
        lines = self.read_back("userlog", "ctid")
        self.check("pgdbf", lines[0], lines[1:])

    def test_ogr2ogr_to_postgresql(self):
        run(["ogr2ogr", "-f", "PostgreSQL",
             f"PG:host={self.server} dbname=postgres user=postgres",
             str(self.path), "-nln", "userlog_gdal"])
        lines = self.read_back("userlog_gdal", "ogc_fid")
        self.assertEqual(lines[0][0], "ogc_fid")
        self.check("ogr2ogr-postgresql", lines[0][1:], [line[1:] for line in lines[1:]])

    def read_back(self, table, order):
        """SELECT count(*), then every row in CSV, NULL shown as <NULL>."""
        count = self.psql("-A", "-t", "-c", f"SELECT count(*) FROM {table}")
        self.assertEqual(count.stdout, b"%d\n" % len(self.users), count.stderr)
        dump = self.psql("-c", f"COPY (SELECT * FROM {table} ORDER BY {order}) TO STDOUT "
                               "WITH (FORMAT csv, HEADER, NULL '<NULL>')")
        self.assertEqual(dump.returncode, 0, dump.stderr)
        return list(csv.reader(io.StringIO(dump.stdout.decode("utf-8"), newline="")))



if __name__ == "__main__":
    unittest.main()
