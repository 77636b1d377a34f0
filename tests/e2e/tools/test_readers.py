"""USERLOG.DBF opened with the xBase readers people use today.

A log of a few hundred users (readers_log.py) is converted once; every reader
must then show the 125 fields under our names and every row, and every value
must be what the user log's bytes imply (computed on their own by
expected_output.py) after that reader's own conventions. Those conventions are
listed below as data, one line per reader and quirk, so any other difference
fails the test. test_postgresql.py imports the same table into PostgreSQL and
holds it to the same lines.
"""

import csv
import os
import pathlib
import shutil
import sqlite3
import subprocess
import tempfile
import unittest
from dataclasses import dataclass

import dbf
import shapefile
from dbfread import DBF

import tallyvane_testing as tt
from expected_output import FIELDS, expected_output, field_bytes, user_records
from readers_log import readers_log

TIMEOUT = 120


@dataclass(frozen=True)
class Field:
    name: str   # as the template names it
    type: str   # C, N or L
    width: int


TYPE_OF_KIND = {"text": "C", "raw": "C", "number": "N", "logical": "L"}


def template_fields():
    """The fields as the shipped template declares them, checked against the
    independent field table (types from its kinds, widths from its widths)."""
    header = tt.template_bytes()
    fields = []
    for number, _, width, kind, _ in FIELDS:
        descriptor = header[32 * number:32 * number + 32]
        name = descriptor[:11].split(b"\0")[0].decode("ascii")
        field = Field(name, TYPE_OF_KIND[kind], width)
        assert descriptor[11:12].decode() == field.type, (number, descriptor)
        assert descriptor[16] == width, (number, descriptor)
        fields.append(field)
    return fields


# --- The steps the conventions are made of; each takes (value, field). ---

def cut_at_nul(value, _):
    return value.split(b"\0")[0]


def strip(chars):
    return lambda value, _: value.strip(chars)


def drop_trailing(chars):
    return lambda value, _: value.rstrip(chars)


def decode_cp437(value, _):
    return value.decode("cp437")


def python_strip(value, _):
    return value.strip()  # str.isspace: blanks, \t\n\v\f\r, 1Ch-1Fh, U+00A0 (FFh) ...


def integer(value, _):
    return int(value)


def decimal(value, _):
    return str(int(value))


def boolean(value, _):
    return {b"T": True, b"F": False}[value]


def spelled(true, false):
    return lambda value, _: {b"T": true, b"F": false}[value]


def as_text(value, _):
    return value.decode("ascii")


def null_if_empty(value, _):
    return None if len(value) == 0 else value


def null_as(text):
    return lambda value, _: text if value is None else value


def pad_to_width(value, field):
    return value.ljust(field.width)


def newlines_to_lf(value, _):
    return value.replace("\r\n", "\n").replace("\r", "\n")


def lower(name, _):
    return name.lower()


def capitalized_with_blanks(name, _):
    return name.capitalize().replace("_", " ")


def with_type_and_width(name, field):
    if field.type == "L":
        return f"{name},L"
    if field.type == "N":
        return f"{name},N,{field.width},0"
    return f"{name},C,{field.width}"


# --- The readers' conventions. ---
# (reader, what it applies to: field types C N L or "name", step), applied in
# order to a field's stored bytes (or to its name). A line naming GDAL applies
# to every GDAL reader. What is not listed here, a reader must not change.
CONVENTIONS = [
    ("dbfread",     "C",    drop_trailing(b"\0 ")),    # "AB\0\0" and "AB  " read "AB"
    ("dbfread",     "C",    decode_cp437),             # from header byte 29
    ("dbfread",     "N",    integer),
    ("dbfread",     "L",    boolean),
    ("dbfread-raw", "CNL",  lambda value, _: value),  # raw=True: every byte kept
    ("dbf",         "C",    decode_cp437),             # every byte kept, blanks too
    ("dbf",         "N",    integer),
    ("dbf",         "L",    boolean),
    ("dbf",         "name", lower),
    ("pyshp",       "C",    decode_cp437),             # given encoding='cp437'
    ("pyshp",       "C",    python_strip),             # both ends; FFh reads U+00A0
    ("pyshp",       "C",    drop_trailing("\0")),
    ("pyshp",       "N",    integer),
    ("pyshp",       "L",    boolean),
    ("GDAL",        "C",    cut_at_nul),
    ("GDAL",        "C",    strip(b" ")),              # leading blanks go too
    ("GDAL",        "C",    decode_cp437),             # from header byte 29
    ("GDAL",        "C",    null_if_empty),
    ("GDAL",        "L",    as_text),                  # a String field, "T" or "F"
    ("ogrinfo",     "C",    null_as("(null)")),
    ("ogrinfo",     "N",    decimal),
    ("ogr2ogr-csv", "C",    null_as("")),
    ("ogr2ogr-csv", "N",    decimal),
    ("ogr2ogr-sqlite", "N", integer),
    ("ogr2ogr-sqlite", "name", lower),
    ("ogr2ogr-gpkg", "N",   integer),                 # names kept as they are
    ("ogr2ogr-postgresql", "C", null_as("<NULL>")),  # as the test dumps a NULL
    ("ogr2ogr-postgresql", "N", decimal),             # NUMERIC(width, 0)
    ("ogr2ogr-postgresql", "name", lower),
    ("pgdbf",       "C",    drop_trailing(b" \0")),    # first: "A \0\0" reads "A", "A \0B" "A "
    ("pgdbf",       "C",    cut_at_nul),
    ("pgdbf",       "C",    decode_cp437),             # given -s cp437
    ("pgdbf",       "N",    decimal),                  # NUMERIC(width)
    ("pgdbf",       "L",    spelled("t", "f")),        # BOOLEAN
    ("pgdbf",       "name", lower),
    ("dbview",      "C",    cut_at_nul),
    ("dbview",      "CN",   strip(b" \t\r\n\v\f")),    # both ends
    ("dbview",      "name", capitalized_with_blanks),  # TXT000_1 shows "Txt000 1"
    ("dbfdump",     "C",    cut_at_nul),
    ("dbfdump",     "CN",   strip(b" ")),              # -r then pads to the width
    ("dbfdump",     "CN",   pad_to_width),
    ("dumprecs",    "C",    cut_at_nul),
    ("LibreOffice", "C",    decode_cp437),             # given dBase:IBMPC_437
    ("LibreOffice", "C",    drop_trailing(" ")),
    ("LibreOffice", "C",    newlines_to_lf),           # CR LF and a lone CR
    ("LibreOffice", "N",    decimal),
    ("LibreOffice", "L",    spelled("TRUE", "FALSE")),
    ("LibreOffice", "name", with_type_and_width),      # "TXT000_1,C,30"
]

FAMILY = {"ogrinfo": "GDAL", "ogr2ogr-csv": "GDAL", "ogr2ogr-sqlite": "GDAL",
          "ogr2ogr-gpkg": "GDAL", "ogr2ogr-postgresql": "GDAL"}


def steps(reader, applies_to):
    family = FAMILY.get(reader)
    return [step for name, kinds, step in CONVENTIONS
            if name in (reader, family)
            and (kinds == applies_to if "name" in (kinds, applies_to) else applies_to in kinds)]


def expected_name(reader, field):
    name = field.name
    for step in steps(reader, "name"):
        name = step(name, field)
    return name


def expected_value(reader, field, stored):
    value = stored
    for step in steps(reader, field.type):
        value = step(value, field)
    return value


# --- Helpers to read the readers' outputs. ---

def run(args, quiet=True, **kwargs):
    """Runs a reader, which must succeed and, when `quiet`, warn of nothing."""
    kwargs.setdefault("timeout", TIMEOUT)
    env = dict(os.environ, LC_ALL="C")
    result = subprocess.run(args, capture_output=True, env=env, **kwargs)
    if result.returncode != 0 or (quiet and result.stderr):
        raise AssertionError(f"{args[0]} exited {result.returncode}:\n"
                             f"{result.stderr.decode(errors='replace')[-2000:]}")
    return result


def split_labelled(output, records, header, label, value_end, record_end, last_end):
    """The values of an output that prints each record as `header(k)` and
    then, per field, `label(i)` + value + `value_end`, with `record_end`
    between records and `last_end` after the last. Labels are found in order,
    so values may hold newlines."""
    rows = []
    position = output.find(header(0))
    if position < 0:
        raise AssertionError(f"no record 0 header {header(0)!r}")
    position += len(header(0))
    for k in range(records):
        row = []
        for i in range(len(FIELDS)):
            mark = label(i)
            if not output.startswith(mark, position):
                raise AssertionError(f"record {k}: expected {mark!r} at "
                                     f"{output[position:position + 80]!r}")
            position += len(mark)
            if i + 1 < len(FIELDS):
                gap = value_end
                end = output.find(gap + label(i + 1), position)
            elif k + 1 < records:
                gap = value_end + record_end + header(k + 1)
                end = output.find(gap + label(0), position)
            else:
                gap = value_end + last_end
                end = len(output) - len(gap) if output.endswith(gap) else -1
            if end < position:
                raise AssertionError(f"record {k} field {i + 1}: no end "
                                     f"{output[position:position + 80]!r}")
            row.append(output[position:end])
            position = end + len(gap)
        rows.append(row)
    return rows


class Converted:
    """The log converted once per test class, in a folder of its own."""

    @classmethod
    def setUpClass(cls):
        cls.fields = template_fields()
        cls.log = readers_log()
        result = tt.run({"USERLOG.BBS": cls.log, "UL_BLANK.DBF": tt.template_bytes()})
        if result.returncode != 0:
            raise AssertionError(result.describe())
        cls.table = result.files["USERLOG.DBF"]
        cls.users = user_records(cls.log)
        cls.stored = [field_bytes(user) for user in cls.users]
        directory = tempfile.TemporaryDirectory(prefix="tallyvane-readers-")
        cls.addClassCleanup(directory.cleanup)
        cls.folder = pathlib.Path(directory.name)
        cls.path = cls.folder / "USERLOG.DBF"
        cls.path.write_bytes(cls.table)

    def scratch(self, name):
        folder = self.folder / name
        folder.mkdir()
        return folder

    def check(self, reader, names, rows):
        """Names, row count and every value, against the conventions above."""
        self.assertEqual(names, [expected_name(reader, f) for f in self.fields],
                         f"{reader}: field names")
        self.assertEqual(len(rows), len(self.users), f"{reader}: rows")
        differences = []
        for k, (row, stored) in enumerate(zip(rows, self.stored)):
            self.assertEqual(len(row), len(self.fields), f"{reader}: row {k} width")
            for field, got, raw in zip(self.fields, row, stored):
                want = expected_value(reader, field, raw)
                if got != want or type(got) is not type(want):
                    differences.append(f"row {k} {field.name} (stored {raw!r}): "
                                       f"expected {want!r}, got {got!r}")
        if differences:
            self.fail(f"{reader}: {len(differences)} values differ:\n"
                      + "\n".join(differences[:20]))


class Readers(Converted, unittest.TestCase):
    def test_the_table_is_what_the_log_implies(self):
        # Every reader below is checked against expected_output's values, so
        # make sure first that these are the bytes the program wrote.
        self.assertGreater(len(self.users), 300)
        self.assertEqual(self.table, expected_output(tt.template_bytes(), self.log))

    def test_dbfread(self):
        table = DBF(str(self.path))
        self.check("dbfread", table.field_names, [list(r.values()) for r in table])

    def test_dbfread_raw(self):
        table = DBF(str(self.path), raw=True)
        self.check("dbfread-raw", table.field_names, [list(r.values()) for r in table])

    def test_dbf(self):
        table = dbf.Table(str(self.path))
        table.open(dbf.READ_ONLY)
        try:
            rows = [[record[i] for i in range(len(self.fields))] for record in table]
            names = list(table.field_names)
        finally:
            table.close()
        self.check("dbf", names, rows)

    def test_pyshp(self):
        with open(self.path, "rb") as file:
            reader = shapefile.Reader(dbf=file, encoding="cp437")
            names = [f[0] for f in reader.fields[1:]]
            rows = [list(reader.record(i)) for i in range(len(reader))]
        self.check("pyshp", names, rows)

    def test_ogrinfo(self):
        output = run(["ogrinfo", "-ro", "-al", str(self.path)]).stdout.decode("utf-8")
        self.assertIn(f"\nFeature Count: {len(self.users)}\n", output)
        kinds = {"C": "String", "L": "String", "N": "Integer"}

        def kind(field):  # GDAL's types: ten digits may not fit 32 bits
            return "Integer64" if field.type == "N" and field.width >= 10 else kinds[field.type]

        for field in self.fields:
            self.assertIn(f"\n{field.name}: {kind(field)} ({field.width}.0)\n", output)
        rows = split_labelled(
            output, len(self.users),
            header=lambda k: f"OGRFeature(USERLOG):{k}\n",
            label=lambda i: f"  {self.fields[i].name} ({kind(self.fields[i])}) = ",
            value_end="\n", record_end="\n", last_end="\n")
        self.check("ogrinfo", [f.name for f in self.fields], rows)

    def test_ogr2ogr_to_csv(self):
        out = self.scratch("csv") / "userlog.csv"
        run(["ogr2ogr", "-f", "CSV", str(out), str(self.path)])
        with open(out, encoding="utf-8", newline="") as file:
            lines = list(csv.reader(file))
        self.check("ogr2ogr-csv", lines[0], lines[1:])

    def read_sqlite(self, path, table, key):
        """The columns after the key column, and the rows in key order."""
        db = sqlite3.connect(path)
        try:
            columns = [row[1] for row in db.execute(f"PRAGMA table_info({table})")]
            self.assertEqual(columns[0], key)
            names = columns[1:]
            rows = db.execute(f"SELECT {', '.join(names)} FROM {table} ORDER BY {key}")
            return names, [list(row) for row in rows]
        finally:
            db.close()

    def test_ogr2ogr_to_sqlite(self):
        out = self.scratch("sqlite") / "userlog.sqlite"
        run(["ogr2ogr", "-f", "SQLite", str(out), str(self.path)])
        self.check("ogr2ogr-sqlite", *self.read_sqlite(out, "userlog", "ogc_fid"))

    def test_ogr2ogr_to_geopackage(self):
        out = self.scratch("gpkg") / "userlog.gpkg"
        run(["ogr2ogr", "-f", "GPKG", str(out), str(self.path)])
        self.check("ogr2ogr-gpkg", *self.read_sqlite(out, "USERLOG", "fid"))

    def test_dbview(self):
        listing = run(["dbview", "-i", "-e", "-o", str(self.path)]).stdout
        self.assertIn(b"Number of recs: %d\n" % len(self.users), listing)
        names = [line.split(b"\t")[0].rstrip(b" ").decode("ascii")
                 for line in listing.split(b"\n")
                 if b"\t" in line and not line.startswith(b"Field Name")]
        output = run(["dbview", str(self.path)]).stdout
        labels = [name.encode().ljust(10) + b" : " for name in names]
        self.assertEqual(len(labels), len(self.fields), names)
        rows = split_labelled(output, len(self.users), header=lambda k: b"",
                              label=lambda i: labels[i], value_end=b"\n",
                              record_end=b"\n", last_end=b"\n")
        self.check("dbview", names, rows)

    def test_dbfdump(self):
        output = run(["dbfdump", "-m", "-r", str(self.path)]).stdout
        rows = split_labelled(output, len(self.users),
                              header=lambda k: b"Record: %d\n" % k,
                              label=lambda i: self.fields[i].name.encode() + b": ",
                              value_end=b"\n", record_end=b"\n", last_end=b"\n")
        self.check("dbfdump", [f.name for f in self.fields], rows)

    def test_xbase64_dumprecs(self):
        if shutil.which("dumprecs") is None:
            self.skipTest("libxbase64-bin has no dumprecs")
        output = run(["dumprecs", str(self.path)]).stdout
        rows = split_labelled(
            output, len(self.users),
            header=lambda k: b"REC NUMBER %d\n" % (k + 1),
            label=lambda i: (f"{self.fields[i].type} {self.fields[i].name} = '").encode(),
            value_end=b"'\n", record_end=b"\n\n", last_end=b"\n")
        self.check("dumprecs", [f.name for f in self.fields], rows)

    def test_libreoffice_calc(self):
        out = self.scratch("libreoffice")
        run(["soffice", "--headless",
             f"-env:UserInstallation=file://{out / 'profile'}",
             "--infilter=dBase:IBMPC_437",
             "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1",
             "--outdir", str(out), str(self.path)],
            quiet=False)  # it warns that it cannot start Java, which it does not need
        with open(out / "USERLOG.csv", encoding="utf-8", newline="") as file:
            lines = list(csv.reader(file))
        self.check("LibreOffice", lines[0], lines[1:])


if __name__ == "__main__":
    unittest.main()
