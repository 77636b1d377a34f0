"""Compares the page's CSV and preview of a table with python3-dbfread's
reading of the same table.

    table_values.py TABLE.DBF CSV PREVIEW.json

dbfread decodes the texts (code page 437, as the header's language driver
byte says), drops their trailing blanks and NULs, and types N and L fields.
The page is expected to give the same values, written for a spreadsheet:
numbers as numbers, logicals as true/false, an empty number or logical as
an empty cell, and the date fields (named DAT...) as ISO dates when their
CCYYMMDD text is a real date. The preview holds the first rows in the same
terms, as JSON. Prints what differs first and exits 1, or exits 0.
"""

import csv
import datetime
import json
import sys

import dbfread


def iso_date(text):
    try:
        return datetime.datetime.strptime(text, "%Y%m%d").date().isoformat() if len(text) == 8 else None
    except ValueError:
        return None


def expected(name, value):
    """The value as the preview gives it (JSON terms)."""
    if isinstance(value, str) and name.startswith("DAT") and iso_date(value):
        return {"date": iso_date(value)}
    return value


def as_cell(value):
    if value is None:
        return ""
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, dict):
        return value["date"]
    return str(value)


def main(table_path, csv_path, preview_path):
    table = dbfread.DBF(table_path, char_decode_errors="strict")
    names = table.field_names
    records = [[expected(name, value) for name, value in record.items()] for record in table]

    with open(csv_path, newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f))
    if rows[0] != names:
        return f"CSV header {rows[0][:5]}... is not the field names {names[:5]}..."
    if len(rows) - 1 != len(records):
        return f"CSV has {len(rows) - 1} rows, dbfread read {len(records)} records"
    for number, (row, record) in enumerate(zip(rows[1:], records), 1):
        cells = [as_cell(value) for value in record]
        if row != cells:
            column = next(i for i, (a, b) in enumerate(zip(row, cells)) if a != b)
            return f"CSV row {number}, field {names[column]}: {row[column]!r}, dbfread {cells[column]!r}"

    with open(preview_path, encoding="utf-8") as f:
        preview = json.load(f)
    if preview["fields"] != names:
        return "the preview's columns are not the field names"
    shown = preview["rows"]
    if len(shown) != min(200, len(records)):
        return f"the preview shows {len(shown)} rows of {len(records)}"
    for number, (row, record) in enumerate(zip(shown, records), 1):
        if row != record:
            column = next(i for i, (a, b) in enumerate(zip(row, record)) if a != b)
            return f"preview row {number}, field {names[column]}: {row[column]!r}, dbfread {record[column]!r}"
    print(f"{len(records)} records, {len(shown)} in the preview: the same values")
    return None


if __name__ == "__main__":
    problem = main(*sys.argv[1:4])
    if problem:
        print(problem, file=sys.stderr)
        sys.exit(1)
