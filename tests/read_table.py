"""Reads an exported table back as a spreadsheet user's tools would, and prints it as JSON.

usage: read_table.py csv FILE | read_table.py xlsx FILE

A workbook's cells come with their types as openpyxl reads them ("s" text, "n" number, "d" date,
"" blank), and the number format of each cell that has one other than General.
"""
import csv
import datetime
import json
import re
import sys

# Control characters are written as _xHHHH_; Excel reads them back as the character, openpyxl
# before 3.1 leaves the escape as it is.
ESCAPED = re.compile(r"_x([0-9A-Fa-f]{4})_")


def unescaped(value):
    if not isinstance(value, str):
        return value
    return ESCAPED.sub(lambda m: chr(int(m.group(1), 16)), value)


def read_csv(path):
    with open(path, "rb") as f:
        raw = f.read()
    with open(path, newline="", encoding="utf-8-sig") as f:
        rows = list(csv.reader(f))
    return {"rows": rows, "bom": raw.startswith(b"\xef\xbb\xbf"),
            "crlf": raw.count(b"\r\n") >= len(rows)}


def xlsx_value(value):
    """A cell's value for JSON: a text as it reads, a number as a number, a date as ISO text."""
    if value is None:
        return ""
    if isinstance(value, datetime.datetime):
        return value.isoformat(sep=" ")
    return unescaped(value)


def read_xlsx(path):
    import openpyxl
    book = openpyxl.load_workbook(path)
    sheet = book.worksheets[0]
    rows, types, cell_types, formats = [], set(), [], {}
    for row in sheet.iter_rows():
        cells, kinds = [], []
        for cell in row:
            # An empty text is left out of the sheet: a blank cell.
            kind = "" if cell.value is None else cell.data_type
            if kind:
                types.add(kind)
            if cell.number_format != "General":
                formats[cell.coordinate] = cell.number_format
            cells.append(xlsx_value(cell.value))
            kinds.append(kind)
        rows.append(cells)
        cell_types.append(kinds)
    header_bold = all(cell.font.b for cell in sheet[1])
    letters = [cell.column_letter for cell in sheet[1]]
    widths = [sheet.column_dimensions[letter].width for letter in letters]
    wrapped = [bool(cell.alignment.wrap_text) for cell in sheet[2]] if sheet.max_row > 1 else []
    return {"rows": rows, "sheet": sheet.title, "types": sorted(types),
            "cell_types": cell_types, "formats": formats,
            "widths": widths, "wrapped": wrapped,
            "frozen": sheet.freeze_panes, "filter": sheet.auto_filter.ref,
            "header_bold": header_bold, "sheets": len(book.worksheets)}


if __name__ == "__main__":
    kind, path = sys.argv[1], sys.argv[2]
    print(json.dumps(read_csv(path) if kind == "csv" else read_xlsx(path), ensure_ascii=False))
