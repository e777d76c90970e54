#!/usr/bin/python3
"""Writes the workbooks the reader's and the cutting list's tests read, each
by a writer other than the project's: openpyxl, LibreOffice (soffice
--headless --convert-to xlsx of a CSV and of an .ods), and hand-made zips for
what neither writes (rich text with phonetic runs, inline strings, the strict
namespace, the refusals).
    make_workbooks.py FOLDER
"""
import datetime
import io
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import zipfile

import openpyxl
from openpyxl.utils.datetime import CALENDAR_MAC_1904

LIST = [
    ["编号", "弧长", "半径", "玻璃厚度", "备注"],
    ["P1", "500", "1000", "10", "首件"],
    ["P2", "1200.5", "2500", "12", ""],
    ["P3", "abc", "1000", "10", ""],
    ["P4", "500", "", "10", "缺半径"],
]


def number(text):
    try:
        return float(text) if "." in text else int(text)
    except ValueError:
        return text or None


def openpyxl_books(out):
    # The list with numbers as numbers, a title row merged above the header.
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "订单"
    ws.append(["某玻璃厂 弯钢订单"])
    ws.merge_cells("A1:E1")
    for row in LIST:
        ws.append([number(c) for c in row])
    wb.save(out / "openpyxl_list.xlsx")

    # Cell kinds: numbers stored as text, formats, a formula's cached value is
    # not there (openpyxl writes none), booleans, dates in 1900, merged cells.
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Kinds"
    ws["A1"] = "500.000"
    ws["B1"] = 500
    ws["B1"].number_format = "0.000"
    ws["C1"] = 0.1 + 0.2
    ws["D1"] = True
    ws["E1"] = datetime.datetime(2026, 12, 17, 8, 30)
    ws["E1"].number_format = "yyyy-mm-dd hh:mm"
    ws["F1"] = datetime.date(1900, 3, 1)
    ws["A2"] = "merged"
    ws["C3"] = "kept"
    ws.merge_cells("A2:B3")
    ws["A4"] = 1234.5678
    ws["A4"].number_format = "#,##0.00"
    ws["B4"] = -3
    ws["B4"].number_format = '0.0 "mm"'
    ws["C4"] = 0.25
    ws["C4"].number_format = "0%"
    ws["A5"] = "=1+2"
    ws["A6"] = "hidden row"
    ws.row_dimensions[6].hidden = True
    ws["A7"] = "after"
    wb.save(out / "openpyxl_kinds.xlsx")

    # 1904 dates.
    wb = openpyxl.Workbook()
    wb.epoch = CALENDAR_MAC_1904
    ws = wb.active
    ws["A1"] = datetime.date(2026, 12, 17)
    ws["A1"].number_format = "yyyy-mm-dd"
    wb.save(out / "openpyxl_1904.xlsx")

    # A hidden first sheet, then the list.
    wb = openpyxl.Workbook()
    hidden = wb.active
    hidden.title = "Prices"
    hidden["A1"] = "secret"
    hidden.sheet_state = "hidden"
    ws = wb.create_sheet("List")
    ws.append(["mark", "arc", "radius"])
    ws.append(["A1", 500, 1000])
    ws.append(["A2", 600, 1000])
    ws.row_dimensions[3].hidden = True
    ws.append(["A3", 700, 1000])
    wb.save(out / "openpyxl_hidden.xlsx")


def soffice(args, cwd):
    profile = tempfile.mkdtemp(prefix="bentcalc-soffice-")
    try:
        subprocess.run(["soffice", f"-env:UserInstallation=file://{profile}", "--headless",
                        "--norestore"] + args, cwd=cwd, check=True, capture_output=True,
                       timeout=240)
    finally:
        shutil.rmtree(profile, ignore_errors=True)


def libreoffice_books(out):
    work = pathlib.Path(tempfile.mkdtemp(prefix="bentcalc-lo-"))
    try:
        (work / "lo_list.csv").write_text(
            "\n".join(",".join(r) for r in LIST) + "\n", encoding="utf-8")
        csv_filter = "Text - txt - csv (StarCalc):44,34,76,1"
        # CSV -> xlsx, CSV -> ods -> xlsx, and the .xls and .ods themselves.
        soffice(["--infilter=" + csv_filter, "--convert-to", "xlsx", "lo_list.csv"], work)
        soffice(["--infilter=" + csv_filter, "--convert-to", "ods", "lo_list.csv"], work)
        shutil.copy(work / "lo_list.ods", out / "lo_list.ods")
        os.rename(work / "lo_list.xlsx", out / "lo_list.xlsx")
        (work / "lo_from_ods.ods").write_bytes((work / "lo_list.ods").read_bytes())
        soffice(["--convert-to", "xlsx", "lo_from_ods.ods"], work)
        shutil.copy(work / "lo_from_ods.xlsx", out / "lo_from_ods.xlsx")
        soffice(["--infilter=" + csv_filter, "--convert-to", "xls", "lo_list.csv"], work)
        shutil.copy(work / "lo_list.xls", out / "lo_list.xls")
        # The list as LibreOffice saves the openpyxl workbook as CSV.
        shutil.copy(out / "openpyxl_list.xlsx", work / "openpyxl_list.xlsx")
        soffice(["--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1", "openpyxl_list.xlsx"],
                work)
        shutil.copy(work / "openpyxl_list.csv", out / "openpyxl_list_saved.csv")
    finally:
        shutil.rmtree(work, ignore_errors=True)


NS_MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
NS_REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
NS_PKG = "http://schemas.openxmlformats.org/package/2006/relationships"


def package(path, parts, method=zipfile.ZIP_DEFLATED):
    with zipfile.ZipFile(path, "w", method) as z:
        for name, text in parts.items():
            z.writestr(name, text)


def hand_book(sheet, strings="", workbook_pr="", main=NS_MAIN, rel=NS_REL,
              rel_type="http://schemas.openxmlformats.org/officeDocument/2006/relationships"):
    parts = {
        "[Content_Types].xml": '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>',
        "_rels/.rels": f'<?xml version="1.0"?><Relationships xmlns="{NS_PKG}"><Relationship Id="rId1" Type="{rel_type}/officeDocument" Target="xl/workbook.xml"/></Relationships>',
        "xl/workbook.xml": f'<?xml version="1.0"?><x:workbook xmlns:x="{main}" xmlns:r="{rel}">{workbook_pr}<x:sheets><x:sheet name="订单" sheetId="1" r:id="rId1"/></x:sheets></x:workbook>',
        "xl/_rels/workbook.xml.rels": f'<?xml version="1.0"?><Relationships xmlns="{NS_PKG}"><Relationship Id="rId1" Type="{rel_type}/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="{rel_type}/sharedStrings" Target="/xl/sharedStrings.xml"/></Relationships>',
        "xl/worksheets/sheet1.xml": f'<?xml version="1.0"?><x:worksheet xmlns:x="{main}"><x:sheetData>{sheet}</x:sheetData></x:worksheet>',
    }
    if strings:
        parts["xl/sharedStrings.xml"] = f'<?xml version="1.0"?><sst xmlns="{main}">{strings}</sst>'
    return parts


def hand_books(out):
    # Rich text runs joined, phonetic runs left out, an escaped CR, inline
    # strings, a formula's cached value, entities and CDATA.
    strings = ('<si><r><rPr><b/></rPr><t>弧</t></r><r><t xml:space="preserve">长</t></r>'
               '<rPh sb="0" eb="1"><t>hu</t></rPh></si>'
               '<si><t>a_x000D_b &amp; &#x4E2D;</t></si>')
    sheet = ('<x:row r="1"><x:c r="A1" t="s"><x:v>0</x:v></x:c><x:c r="B1" t="s"><x:v>1</x:v></x:c>'
             '<x:c r="C1" t="inlineStr"><x:is><x:t><![CDATA[<inline>]]></x:t></x:is></x:c></x:row>'
             '<x:row r="2"><x:c r="A2"><x:f>1+2</x:f><x:v>3</x:v></x:c>'
             '<x:c r="C2" t="str"><x:f>"x"&amp;"y"</x:f><x:v>xy</x:v></x:c>'
             '<x:c r="D2" t="e"><x:v>#DIV/0!</x:v></x:c></x:row>')
    package(out / "hand_rich.xlsx", hand_book(sheet, strings))
    # The same in the strict namespaces, stored (not deflated), 1904 dates.
    strict = hand_book(sheet, strings, '<x:workbookPr date1904="1"/>',
                       main="http://purl.oclc.org/ooxml/spreadsheetml/main",
                       rel="http://purl.oclc.org/ooxml/officeDocument/relationships",
                       rel_type="http://purl.oclc.org/ooxml/officeDocument/relationships")
    package(out / "hand_strict.xlsx", strict, zipfile.ZIP_STORED)

    # Refusals.
    (out / "renamed_csv.xlsx").write_text("arc,radius\n500,1000\n", encoding="utf-8")
    (out / "empty.xlsx").write_bytes(b"")
    header = bytes.fromhex("D0CF11E0A1B11AE1") + bytes(504)
    (out / "encrypted.xlsx").write_bytes(
        header + "EncryptionInfo".encode("utf-16-le") + bytes(64) +
        "EncryptedPackage".encode("utf-16-le") + bytes(400))
    package(out / "docx.xlsx", {"word/document.xml": "<w/>", "_rels/.rels": "<Relationships/>"})
    package(out / "xlsb.xlsx", {
        "_rels/.rels": f'<Relationships xmlns="{NS_PKG}"><Relationship Id="rId1" Type="{NS_REL}/officeDocument" Target="xl/workbook.bin"/></Relationships>',
        "xl/workbook.bin": "\0\1\2"})
    with zipfile.ZipFile(out / "bomb.xlsx", "w", zipfile.ZIP_DEFLATED) as z:
        parts = hand_book('<x:row r="1"><x:c r="A1" t="inlineStr"><x:is><x:t>arc</x:t></x:is></x:c></x:row>')
        for name, text in parts.items():
            if name != "xl/worksheets/sheet1.xml":
                z.writestr(name, text)
        z.writestr("xl/worksheets/sheet1.xml", parts["xl/worksheets/sheet1.xml"] + " " * (20 << 20))
    with zipfile.ZipFile(out / "many_entries.xlsx", "w", zipfile.ZIP_STORED) as z:
        for i in range(10001):
            z.writestr(f"e{i}", "")
    long_text = "长" * 32768
    package(out / "long_string.xlsx", hand_book(
        '<x:row r="1"><x:c r="A1" t="s"><x:v>0</x:v></x:c></x:row>', f"<si><t>{long_text}</t></si>"))
    package(out / "doctype.xlsx", hand_book(
        '<x:row r="1"><x:c r="A1"><x:v>1</x:v></x:c></x:row>'.replace("<x:row", "<!DOCTYPE x><x:row")))
    book = hand_book('<x:row r="1"><x:c r="A1"><x:v>1</x:v></x:c></x:row>')
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_STORED) as z:
        for name, text in book.items():
            z.writestr(name, text)
    damaged = bytearray(buffer.getvalue())
    at = damaged.find(b"<x:v>1</x:v>")
    damaged[at + 5] = ord("2")  # the CRC no longer fits
    (out / "bad_crc.xlsx").write_bytes(bytes(damaged))


def main():
    out = pathlib.Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    openpyxl_books(out)
    hand_books(out)
    libreoffice_books(out)


if __name__ == "__main__":
    main()
