#!/usr/bin/env python3
"""Prints the cells of an XLSX workbook as JSON, read with openpyxl.

Usage: xlsxdump.py FILE.xlsx

Output: {"SHEET": [[cell, ...], ...], ...} in sheet order, one list a row
(empty rows included up to the last used one), each cell
{"v": value, "t": "n" (number) | "s" (text) | "e" (empty), "b": bold,
"f": number format}.
"""
import json
import sys

from openpyxl import load_workbook


def cell_json(cell):
    if cell.value is None:
        kind = "e"
    elif cell.data_type == "n" and not isinstance(cell.value, bool):
        kind = "n"
    else:
        kind = "s"
    return {"v": cell.value, "t": kind, "b": bool(cell.font and cell.font.b), "f": cell.number_format}


def main():
    book = load_workbook(sys.argv[1])
    out = {}
    for sheet in book.worksheets:
        rows = []
        for row in sheet.iter_rows(min_row=1, max_row=sheet.max_row, max_col=sheet.max_column):
            rows.append([cell_json(c) for c in row])
        out[sheet.title] = {"rows": rows,
                            "widths": {k: v.width for k, v in sheet.column_dimensions.items() if v.width}}
    json.dump(out, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
