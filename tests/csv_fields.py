"""Reads a comma-delimited file with Python's csv module, as a reader independent of the
program's own: the file's bytes are taken in Windows-1252 (the worksheets' character set),
and each record is printed on a line of its own as its fields, each field as the hexadecimal
of its Windows-1252 bytes ("-" for an empty field), separated by blanks. A line that the
grammar of RFC 4180 does not allow (a quote in a field that is not quoted, text after a
closing quote) is printed as "not RFC 4180:" and the line, and the script ends with 1.

    python3 csv_fields.py FILE
"""
import csv
import re
import sys

FIELD = r'(?:"(?:[^"]|"")*"|[^",\r\n]*)'
RECORD = re.compile(FIELD + r"(?:," + FIELD + r")*")

with open(sys.argv[1], newline="", encoding="cp1252") as f:
    text = f.read()
for line in text.split("\r\n")[:-1] if text.endswith("\r\n") else text.split("\r\n"):
    if not RECORD.fullmatch(line):
        print("not RFC 4180:", line)
        sys.exit(1)
with open(sys.argv[1], newline="", encoding="cp1252") as f:
    for record in csv.reader(f, strict=True):
        print(" ".join(field.encode("cp1252").hex() or "-" for field in record))
