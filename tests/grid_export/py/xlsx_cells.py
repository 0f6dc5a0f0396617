"""Reads a workbook with openpyxl and prints what a test checks as JSON: the sheet names, and
of the named (or active) sheet every cell's value and type, the column widths, bold cells and
fill colours."""
import json
import sys

import openpyxl
from openpyxl.utils import get_column_letter


def main():
    book = openpyxl.load_workbook(sys.argv[1])
    sheet = book[sys.argv[2]] if len(sys.argv) > 2 else book.active
    cells = []
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is None:
                continue
            fill = cell.fill.fgColor.rgb if cell.fill and cell.fill.fill_type == "solid" else None
            cells.append({"ref": cell.coordinate, "value": cell.value,
                          "type": type(cell.value).__name__, "bold": bool(cell.font.b),
                          "fill": fill if isinstance(fill, str) else None,
                          "color": cell.font.color.rgb if cell.font.color is not None and
                          isinstance(cell.font.color.rgb, str) else None})
    widths = {}
    for index in range(1, sheet.max_column + 1):
        letter = get_column_letter(index)
        if letter in sheet.column_dimensions:
            widths[letter] = sheet.column_dimensions[letter].width
    json.dump({"sheets": book.sheetnames, "title": sheet.title, "cells": cells,
               "widths": widths}, sys.stdout, default=str)


main()
