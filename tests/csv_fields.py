"""Reads a comma-delimited file with Python's csv module, as a reader independent of the
program's own: the file's bytes are taken in Windows-1252 (the worksheets' character set),
and each record is printed on a line of its own as its fields, each field as the hexadecimal
of its Windows-1252 bytes ("-" for an empty field), separated by blanks.

    python3 csv_fields.py FILE
"""
import csv
import sys

with open(sys.argv[1], newline="", encoding="cp1252") as f:
    for record in csv.reader(f, strict=True):
        print(" ".join(field.encode("cp1252").hex() or "-" for field in record))
