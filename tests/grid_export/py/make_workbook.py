"""Writes a workbook for the reading tests.

make_workbook.py KIND PATH
  xlsx       openpyxl: two sheets, the second active, with text, numbers, a formula's
             cached text, non-ASCII text and a cell away from A1
  xls        xlwt: the same cells in the binary format
  bomb       an .xlsx whose worksheet unpacks to 200 MiB of blanks
  entities   an .xlsx whose shared strings declare entities (a billion laughs)
  truncated  a valid .xlsx cut in half
  garbage    zip signature followed by noise
"""
import io
import sys
import zipfile

KIND, PATH = sys.argv[1], sys.argv[2]

CELLS = [("A1", "Name"), ("B1", "Count"), ("A2", "Ação"), ("B2", 42), ("A3", "tab\there"),
         ("B3", 2.5), ("D5", "far")]


def minimal_xlsx(sheet_xml, shared_xml=None):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>')
        z.writestr("xl/workbook.xml", '<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>')
        z.writestr("xl/_rels/workbook.xml.rels", '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>')
        z.writestr("xl/worksheets/sheet1.xml", sheet_xml)
        if shared_xml is not None:
            z.writestr("xl/sharedStrings.xml", shared_xml)
    return out.getvalue()


if KIND == "xlsx":
    import openpyxl
    book = openpyxl.Workbook()
    first = book.active
    first.title = "First"
    first["A1"] = "not this one"
    second = book.create_sheet("Second")
    for ref, value in CELLS:
        second[ref] = value
    book.active = 1
    book.save(PATH)
elif KIND == "xls":
    import xlwt
    book = xlwt.Workbook(encoding="utf-8")
    book.add_sheet("First").write(0, 0, "not this one")
    sheet = book.add_sheet("Second")
    for ref, value in CELLS:
        col = ord(ref[0]) - ord("A")
        row = int(ref[1:]) - 1
        sheet.write(row, col, value)
    book.save(PATH)
elif KIND == "bomb":
    head = '<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
    blanks = " " * (200 << 20)
    with open(PATH, "wb") as f:
        f.write(minimal_xlsx(head + blanks + "</sheetData></worksheet>"))
elif KIND == "entities":
    lol = '<?xml version="1.0"?><!DOCTYPE sst [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;"><!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">]><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>&c;</t></si></sst>'
    sheet = '<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c></row></sheetData></worksheet>'
    with open(PATH, "wb") as f:
        f.write(minimal_xlsx(sheet, lol))
elif KIND == "truncated":
    sheet = '<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>' + "".join('<row r="%d"><c r="A%d" t="inlineStr"><is><t>row %d</t></is></c></row>' % (i, i, i) for i in range(1, 2000)) + "</sheetData></worksheet>"
    data = minimal_xlsx(sheet)
    with open(PATH, "wb") as f:
        f.write(data[: len(data) // 2])
elif KIND == "garbage":
    with open(PATH, "wb") as f:
        f.write(b"PK\x03\x04" + bytes(range(256)) * 8)
else:
    sys.exit("unknown kind " + KIND)
