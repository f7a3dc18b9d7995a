"""Prints what a spreadsheet program would see in an .xlsx file, as JSON, for the report tests."""
import json
import sys
import zipfile
import xml.etree.ElementTree as ElementTree

import openpyxl
from openpyxl.utils import get_column_letter


NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}


def raw_borders(path):
    """Cell name -> [left, right, top, bottom] line styles, read from the file's own XML.

    openpyxl redraws the borders of cells hidden by a merge from the merge's outline, so it cannot
    tell whether the file gives those cells their own frame; the XML can."""
    with zipfile.ZipFile(path) as archive:
        styles = ElementTree.fromstring(archive.read("xl/styles.xml"))
        sheet = ElementTree.fromstring(archive.read("xl/worksheets/sheet1.xml"))
    borders = []
    for border in styles.find("m:borders", NS):
        borders.append([border.find("m:" + edge, NS).get("style") if border.find("m:" + edge, NS) is not None
                        else None for edge in ("left", "right", "top", "bottom")])
    xf_borders = [int(xf.get("borderId", "0")) for xf in styles.find("m:cellXfs", NS)]
    return {cell.get("r"): borders[xf_borders[int(cell.get("s", "0"))]]
            for cell in sheet.iter("{%s}c" % NS["m"])}


def cell_info(cell, borders):
    return {
        "value": cell.value,
        "bold": bool(cell.font.b),
        "size": float(cell.font.sz) if cell.font.sz is not None else None,
        "horizontal": cell.alignment.horizontal,
        "vertical": cell.alignment.vertical,
        "wrap": bool(cell.alignment.wrap_text),
        "numberFormat": cell.number_format,
        "border": borders.get(cell.coordinate, [None, None, None, None]),
    }


def main(path):
    book = openpyxl.load_workbook(path)
    borders = raw_borders(path)
    sheet = book.worksheets[0]
    setup = sheet.page_setup
    margins = sheet.page_margins
    print(json.dumps({
        "sheets": book.sheetnames,
        "maxRow": sheet.max_row,
        "cells": {cell.coordinate: cell_info(cell, borders)
                  for row in sheet.iter_rows(min_row=1, max_row=sheet.max_row, max_col=5) for cell in row},
        "merges": sorted(str(merged) for merged in sheet.merged_cells.ranges),
        "widths": {get_column_letter(i): sheet.column_dimensions[get_column_letter(i)].width for i in range(1, 6)},
        "heights": {str(i): sheet.row_dimensions[i].height for i in range(1, sheet.max_row + 1)},
        "page": {
            "fitToPage": bool(sheet.sheet_properties.pageSetUpPr.fitToPage),
            # Both counts default to 1 in the file format, and writers leave a 1 out.
            "fitToWidth": int(setup.fitToWidth) if setup.fitToWidth is not None else 1,
            "fitToHeight": int(setup.fitToHeight) if setup.fitToHeight is not None else 1,
            "paperSize": int(setup.paperSize) if setup.paperSize is not None else None,
            "margins": [margins.left, margins.right, margins.top, margins.bottom],
        },
    }, ensure_ascii=False))


if __name__ == "__main__":
    main(sys.argv[1])
