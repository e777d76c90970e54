#!/usr/bin/python3
"""Writes the seed corpus of the workbook reader's fuzz target: small
workbooks with stored (not deflated) parts, so that mutations reach the XML,
each followed by the control byte the target reads last.
    make_seeds.py [FOLDER]     default: corpus beside this script
"""
import io
import pathlib
import sys
import zipfile

PKG = "http://schemas.openxmlformats.org/package/2006/relationships"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"


def book(sheet, strings="", styles="", sheets='<sheet name="订单" sheetId="1" r:id="rId1"/>',
         pr=""):
    parts = {
        "_rels/.rels": f'<Relationships xmlns="{PKG}"><Relationship Id="rId1" Type="{REL}/officeDocument" Target="xl/workbook.xml"/></Relationships>',
        "xl/workbook.xml": f'<workbook xmlns="{MAIN}" xmlns:r="{REL}">{pr}<sheets>{sheets}</sheets></workbook>',
        "xl/_rels/workbook.xml.rels": f'<Relationships xmlns="{PKG}"><Relationship Id="rId1" Type="{REL}/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="{REL}/sharedStrings" Target="sharedStrings.xml"/><Relationship Id="rId3" Type="{REL}/styles" Target="styles.xml"/></Relationships>',
        "xl/worksheets/sheet1.xml": f'<worksheet xmlns="{MAIN}"><sheetData>{sheet}</sheetData><mergeCells count="1"><mergeCell ref="A1:B1"/></mergeCells></worksheet>',
        "xl/sharedStrings.xml": f'<sst xmlns="{MAIN}">{strings}</sst>',
        "xl/styles.xml": f'<styleSheet xmlns="{MAIN}"><numFmts><numFmt numFmtId="164" formatCode="0.000"/><numFmt numFmtId="165" formatCode="yyyy-mm-dd"/></numFmts><cellXfs>{styles}</cellXfs></styleSheet>',
    }
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_STORED) as z:
        for name, text in parts.items():
            z.writestr(name, text)
    return out.getvalue()


SEEDS = {
    "list": book('<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row>'
                 '<row r="2"><c r="A2" s="1"><v>500</v></c><c r="B2"><v>1000</v></c></row>'
                 '<row r="3" hidden="1"><c r="A3"><v>1</v></c></row>',
                 '<si><t>弧长</t></si><si><r><t>半</t></r><r><t>径</t></r><rPh><t>x</t></rPh></si>',
                 '<xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="165"/>'),
    "kinds": book('<row r="1"><c r="A1" t="inlineStr"><is><t>a&amp;b</t></is></c><c r="B1" t="b"><v>1</v></c>'
                  '<c r="C1" t="e"><v>#N/A</v></c><c r="D1" s="2"><v>46373.5</v></c>'
                  '<c r="E1" t="str"><f>1</f><v>x_x000D_</v></c></row>',
                  styles='<xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="14"/>',
                  pr='<workbookPr date1904="1"/>'),
    "hidden": book('<row r="1"><c r="A1"><v>1</v></c></row>',
                   sheets='<sheet name="h" sheetId="2" state="hidden" r:id="rId9"/><sheet name="订单" sheetId="1" r:id="rId1"/>'),
}


def main():
    folder = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent / "corpus")
    folder.mkdir(parents=True, exist_ok=True)
    for name, data in SEEDS.items():
        for control in (0x00, 0x13):
            (folder / f"{name}_{control:02x}.xlsx").write_bytes(data + bytes([control]))


if __name__ == "__main__":
    main()
