"""Writes the benchmark's .xlsx workbook: one sheet of 1,048,576 rows (the
most an .xlsx sheet holds, or ROWS when given), x = row / 1000 in column 1
and a saw-tooth y in column 2, written by python3-openpyxl in write-only
mode as a program writes a big sheet.

    python3 make_book.py PATH [ROWS]
"""
import sys

import openpyxl

rows = int(sys.argv[2]) if len(sys.argv) > 2 else 1048576
wb = openpyxl.Workbook(write_only=True)
ws = wb.create_sheet('Data')
for r in range(rows):
    ws.append([r * 0.001, (r % 1000) * 1.5 + 0.25])
wb.save(sys.argv[1])
