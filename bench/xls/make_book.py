"""Writes the benchmark's workbook: one sheet of 65,536 rows (the most an
.xls sheet holds), x = row / 1000 in column 1 and a saw-tooth y in column 2.

    python3 make_book.py PATH
"""
import sys

import xlwt

wb = xlwt.Workbook()
ws = wb.add_sheet('Data')
for r in range(65536):
    ws.write(r, 0, r * 0.001)
    ws.write(r, 1, (r % 1000) * 1.5 + 0.25)
wb.save(sys.argv[1])
