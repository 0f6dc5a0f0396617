"""Peers of the export benchmark, each doing in Python what Qor does in the same run:

  xlsx-write TSV OUT   openpyxl in write-only mode writes the cells of TSV (numbers as numbers)
  html-write TSV OUT   the same cells as an HTML table, every text through html.escape
  xlsx-read  XLSX      openpyxl in read-only mode reads every value of the active sheet

Prints the seconds of the work, the peak resident memory and the resident memory before the
work, both in KiB.
"""
import html
import re
import resource
import sys
import time

NUMBER = re.compile(r"^-?(0|[1-9][0-9]{0,14})(\.[0-9]*[1-9])?$")


def rss_kib():
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def read_tsv(path):
    with open(path, encoding="utf-8", newline="") as f:
        return [line.rstrip("\r\n").split("\t") for line in f]


def value(text):
    if NUMBER.match(text) and len(text.replace("-", "").replace(".", "")) <= 15 and text != "-0":
        return float(text) if "." in text else int(text)
    return text if text else None


def xlsx_write(rows, out):
    import openpyxl
    book = openpyxl.Workbook(write_only=True)
    sheet = book.create_sheet("Sheet1")
    for row in rows:
        sheet.append([value(t) for t in row])
    book.save(out)


def html_write(rows, out):
    with open(out, "w", encoding="utf-8", newline="") as f:
        f.write('<meta charset="utf-8">\r\n<table border="1" cellspacing="0" width="100%">\r\n')
        for row in rows:
            f.write("<tr>\r\n")
            for text in row:
                cell = html.escape(text, quote=True) or "<br>"
                f.write("<td nowrap>" + cell + "</td>\r\n")
            f.write("</tr>\r\n")
        f.write("</table><p>\r\n")


def xlsx_read(path):
    import openpyxl
    book = openpyxl.load_workbook(path, read_only=True)
    sheet = book.active
    rows = [list(r) for r in sheet.iter_rows(values_only=True)]
    book.close()
    return len(rows)


def main():
    op = sys.argv[1]
    if op == "xlsx-read":
        before = rss_kib()
        start = time.perf_counter()
        xlsx_read(sys.argv[2])
    else:
        rows = read_tsv(sys.argv[2])
        before = rss_kib()
        start = time.perf_counter()
        (xlsx_write if op == "xlsx-write" else html_write)(rows, sys.argv[3])
    elapsed = time.perf_counter() - start
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    print("%.6f %d %d" % (elapsed, peak, before))


main()
