"""Reads an HTML table with the standard library's parser and prints its cells as JSON.

Each row is a list of cells: {"text", "links", "bgcolor", "color", "bold", "italic",
"underline", "tags"}; "tags" lists every tag seen inside the cell, so a cell text that became
markup shows up there.
"""
import json
import sys
from html.parser import HTMLParser


class TableReader(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows = []
        self.cell = None
        self.styles = []
        self.meta_charset = None

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "meta" and "charset" in attrs:
            self.meta_charset = attrs["charset"]
        if tag == "tr":
            self.rows.append([])
        elif tag == "td":
            self.cell = {"text": "", "links": [], "bgcolor": attrs.get("bgcolor"),
                         "align": attrs.get("align"), "color": None, "bold": False,
                         "italic": False, "underline": False, "tags": []}
        elif self.cell is not None:
            self.cell["tags"].append(tag)
            if tag == "br":
                self.cell["text"] += "\n"
            elif tag == "a":
                self.cell["links"].append(attrs.get("href"))
            elif tag == "font":
                self.cell["color"] = attrs.get("color")
            elif tag == "b":
                self.cell["bold"] = True
            elif tag == "i":
                self.cell["italic"] = True
            elif tag == "u":
                self.cell["underline"] = True

    def handle_endtag(self, tag):
        if tag == "td" and self.cell is not None:
            self.rows[-1].append(self.cell)
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell["text"] += data


def main():
    with open(sys.argv[1], "rb") as f:
        raw = f.read()
    reader = TableReader()
    reader.feed(raw.decode("utf-8"))
    reader.close()
    json.dump({"charset": reader.meta_charset, "rows": reader.rows}, sys.stdout)


main()
