#!/usr/bin/python3
# Writes the workbooks that the spreadsheet reader tests import: made_elsewhere.xlsx,
# names_elsewhere.xlsx, long_names.xlsx and equal_names.xlsx by openpyxl (Debian's
# python3-openpyxl), made_elsewhere.xls, names_elsewhere.xls, long_names.xls and
# equal_names.xls by xlwt (python3-xlwt). Run once from this folder (with a file name, only that one); the
# workbooks are committed beside this script.
#
# The first sheet holds a 3 x 2 matrix in the worksheet layout (A1 rows, B1 row label,
# A2 columns, B2 column label, row 3 types, row 4 names, then one row per sample unit),
# and, right of it, cells that show the typing rules. A second sheet must be ignored.
import sys

import openpyxl

ROWS = [
    [3, "plots"],
    [2, "species"],
    [None, "Q", "Q"],
    [None, "ACRU", "PIST"],
    ["plot1", 1, 0.5],
    ["plot2", 32767, 32768],
    ["plot3", -32768, 1.25e-7],
]
# Right of the matrix, column E: texts and values that test the typing.
EXTRA = {
    (0, 4): "1,5",
    (1, 4): "x" * 300,
    (2, 4): "  padded  ",
    (3, 4): "2.5",
}


def xlsx(path):
    book = openpyxl.Workbook()
    ws = book.active
    ws.title = "matrix"
    for r, row in enumerate(ROWS):
        for c, v in enumerate(row):
            if v is not None:
                ws.cell(row=r + 1, column=c + 1, value=v)
    for (r, c), v in EXTRA.items():
        ws.cell(row=r + 1, column=c + 1, value=v)
    ws.cell(row=5, column=5, value=True)
    ws.cell(row=6, column=5, value="#DIV/0!")  # openpyxl stores this as an error value
    other = book.create_sheet("other")
    other["A1"] = "not imported"
    book.save(path)


# Names beyond ASCII, all of them in the worksheets' character set (Windows-1252): letters
# of Latin-1, and the euro sign and the ligature oe, which only Windows-1252 adds to it.
NAMES = [
    [2, "Fläche"],
    [3, "Arten"],
    [None, "Q", "Q", "Q"],
    [None, "Böhm", "Œnanthe", "€/m²"],
    ["Zürich", 1, 0, 2.5],
    ["Genève", 0, 3, 0],
]


def grid_xlsx(path, title, rows):
    book = openpyxl.Workbook()
    ws = book.active
    ws.title = title
    for r, row in enumerate(rows):
        for c, v in enumerate(row):
            if v is not None:
                ws.cell(row=r + 1, column=c + 1, value=v)
    book.save(path)


def grid_xls(path, title, rows):
    import xlwt

    book = xlwt.Workbook(encoding="utf-8")
    ws = book.add_sheet(title)
    for r, row in enumerate(rows):
        for c, v in enumerate(row):
            if v is not None:
                ws.write(r, c, v)
    book.save(path)


# Accented names longer than 8 letters, and one of 8 letters (Böhmerwa) that a longer name
# (Böhmerwald) shares its first 8 letters with: in UTF-8 each holds more bytes than letters.
LONG_NAMES = [
    [2, "Flächen"],
    [3, "Arten"],
    [None, "Q", "Q", "Q"],
    [None, "Buchenmähder", "Böhmerwa", "Böhmerwald"],
    ["Plöt1", 1, 2, 3],
    ["Südhang-Ost", 4, 5, 6],
]


# Names given more than once: a column name with a blank after it and one that differs in
# letter case only, a row name with a blank before it and one given a third time.
EQUAL_NAMES = [
    [3, "Plots"],
    [3, "Species"],
    [None, "Q", "Q", "Q"],
    [None, "Poa", "Poa ", "poa"],
    ["P1", 1, 2, 3],
    [" P1", 4, 5, 6],
    ["P1", 7, 8, 9],
]


def xls(path):
    import xlwt

    book = xlwt.Workbook()
    ws = book.add_sheet("matrix")
    for r, row in enumerate(ROWS):
        for c, v in enumerate(row):
            if v is not None:
                ws.write(r, c, v)
    for (r, c), v in EXTRA.items():
        ws.write(r, c, v)
    book.add_sheet("other").write(0, 0, "not imported")
    book.save(path)


if __name__ == "__main__":
    makers = {
        "made_elsewhere.xlsx": xlsx,
        "names_elsewhere.xlsx": lambda p: grid_xlsx(p, "Sümpfe", NAMES),
        "made_elsewhere.xls": xls,
        "names_elsewhere.xls": lambda p: grid_xls(p, "Sümpfe", NAMES),
        "long_names.xlsx": lambda p: grid_xlsx(p, "Namen", LONG_NAMES),
        "long_names.xls": lambda p: grid_xls(p, "Namen", LONG_NAMES),
        "equal_names.xlsx": lambda p: grid_xlsx(p, "Plots", EQUAL_NAMES),
        "equal_names.xls": lambda p: grid_xls(p, "Plots", EQUAL_NAMES),
    }
    for name in sys.argv[1:] or makers:
        makers[name](name)
