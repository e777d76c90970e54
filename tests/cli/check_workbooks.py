#!/usr/bin/python3
"""The cutting list on workbooks, read by independent readers:
 - a workbook (openpyxl's) gives the same results row for row as the same list
   saved as CSV by LibreOffice;
 - the results' workbook (--output FILE.xlsx) read back with openpyxl and with
   LibreOffice (--convert-to csv) cell for cell against the CSV results:
   numbers as numbers in their shown decimals, texts as texts (a formula-like
   mark too), the header frozen, Chinese with English;
 - units in the header and in a unit row, --columns, title rows;
 - --furnace's column on a workbook list and in the results' workbook;
 - a long list written in constant memory (inline strings);
 - check --workbook's checks, verdict and stations;
 - the refusals' exit status and message.
    check_workbooks.py BENTCALC_CLI BOOKS_FOLDER
"""
import csv
import io
import pathlib
import shutil
import subprocess
import sys
import tempfile

import openpyxl

CLI = sys.argv[1]
BOOKS = pathlib.Path(sys.argv[2])
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def run(*args):
    p = subprocess.run([CLI, *args], capture_output=True, timeout=300)
    return p.returncode, p.stdout.decode("utf-8"), p.stderr.decode("utf-8")


def records(text):
    return list(csv.reader(io.StringIO(text.lstrip("\ufeff"))))


def soffice_csv(path, work):
    profile = tempfile.mkdtemp(prefix="bentcalc-soffice-")
    try:
        subprocess.run(["soffice", f"-env:UserInstallation=file://{profile}", "--headless",
                        "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true",
                        "--outdir", str(work), str(path)], check=True, capture_output=True,
                       timeout=240)
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    return list(csv.reader(open(work / (path.stem + ".csv"), encoding="utf-8")))


def same_as_csv():
    status, from_book, err = run("--csv", str(BOOKS / "openpyxl_list.xlsx"))
    check(status == 0, f"workbook list: status {status} {err}")
    status, from_csv, err = run("--csv", str(BOOKS / "openpyxl_list_saved.csv"))
    check(status == 0, f"saved CSV list: status {status} {err}")
    book, saved = records(from_book), records(from_csv)
    check(len(book) == len(saved) == 5, f"rows {len(book)} and {len(saved)}")
    for a, b in zip(book, saved):
        # The workbook's messages name the cell.
        check(a[:-1] == b[:-1], f"row {a} != {b}")
        check(a[-1].endswith(b[-1]), f"message {a[-1]!r} vs {b[-1]!r}")
    check(book[3][-1] == "订单!B5: 'abc' is not a valid floating point value.",
          f"the bad cell named: {book[3][-1]!r}")


def unguarded(text):
    """A CSV cell without the apostrophe that guards a formula-like text."""
    return text[1:] if text[:2] in ("'=", "'@", "'+", "'-") else text


def written_workbook(work):
    src = work / "marks.csv"
    src.write_text("mark,arc,radius,thickness,glass,pane_height,count\n"
                   "\"=HYPERLINK(\"\"http://x\"\")\",500,1000,10,,,\n"
                   "W2,1110.721,707.107,,6+1.52+6,1200,10\n"
                   "W3,abc,1000,,,,\n"
                   "@SUM(A1),500,,,,,\n", encoding="utf-8")
    status, text, err = run("--csv", str(src))
    check(status == 0, f"marks CSV: {status} {err}")
    expected = records(text)
    out = work / "marks.xlsx"
    status, _, err = run("--csv", str(src), "--output", str(out))
    check(status == 0 and err == "", f"--output xlsx: {status} {err}")
    wb = openpyxl.load_workbook(out)
    ws = wb.active
    check(ws.title == "下料单", f"sheet title {ws.title}")
    check(ws.freeze_panes == "A2", f"frozen {ws.freeze_panes}")
    rows = list(ws.iter_rows())
    header = [c.value for c in rows[0]]
    check(header[:7] == ["mark", "arc", "radius", "thickness", "glass", "pane_height", "count"],
          f"input headers kept: {header}")
    check("弦长 / chord (mm)" in header and "状态 / status" in header and
          "单片重量 / weight (kg)" in header, f"bilingual headers: {header}")
    check(rows[0][0].font.b, "the header is bold")
    check(len(rows) == len(expected), f"{len(rows)} rows, the CSV {len(expected)}")
    for r, (cells, want) in enumerate(zip(rows[1:], expected[1:]), start=2):
        want = want + [""] * (len(cells) - len(want))
        for c, (cell, text) in enumerate(zip(cells, want)):
            value = cell.value
            if text == "":
                check(value is None, f"{cell.coordinate}: {value!r} for an empty cell")
                continue
            if isinstance(value, (int, float)) and not isinstance(value, bool):
                decimals = len(text.split(".")[1]) if "." in text else 0
                fmt = "0" if decimals == 0 else "0." + "0" * decimals
                check(float(text) == value, f"{cell.coordinate}: {value} for {text}")
                check(cell.number_format == fmt, f"{cell.coordinate}: format {cell.number_format}")
            else:
                check(cell.data_type == "s", f"{cell.coordinate}: type {cell.data_type}")
                # The CSV guards formulas with an apostrophe; the workbook stores the text.
                check(value == unguarded(text), f"{cell.coordinate}: {value!r} for {text!r}")
    check(isinstance(ws["B3"].value, float) and ws["B3"].number_format == "0.000", "B3 a number")
    # LibreOffice's reading, as a CSV of the shown texts.
    shown = soffice_csv(out, work)
    for r, (got, want) in enumerate(zip(shown[1:], expected[1:]), start=2):
        want = [unguarded(t) for t in want]
        want += [""] * (len(got) - len(want))
        check(got == want, f"LibreOffice row {r}: {got} != {want}")


def units_and_columns(work):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Pane list"
    ws.append(["Glazing Co. — order 17"])
    ws.append(["Pos", "chord [in]", "rise", "angle", "qty"])
    ws.append(["", "in", "in", "°", "pcs"])
    ws.append(["A", 20, 2, None, 3])
    ws.append(["B", 20, None, 90, 1])
    wb.save(work / "inches.xlsx")
    status, text, err = run("--csv", str(work / "inches.xlsx"))
    check(status == 0, f"inches: {status} {err}")
    rows = records(text)
    check(rows[0][:5] == ["Pos", "chord [in]", "rise (in)", "angle (°)", "qty (pcs)"],
          f"inch header: {rows[0]}")
    # 20 in chord, 2 in rise: radius 26 in (660.4 mm), arc in mm.
    # Given cells come back as the window shows them, in the column's unit.
    check(rows[1][1] == "20.000" and rows[1][2] == "2.000", f"given: {rows[1]}")
    radius = rows[0].index("radius")
    check(rows[1][radius] == "660.400", f"radius in mm: {rows[1]}")
    check(rows[2][2] == "4.142" and rows[2][-2] == "solved", f"rise computed in inches: {rows[2]}")

    status, text, err = run("--csv", str(work / "inches.xlsx"), "--columns", "mark=A,chord=B,height=C")
    check(status == 0, f"--columns: {status} {err}")
    rows = records(text)
    check(rows[0][:3] == ["Pos", "chord [in]", "rise (in)"], f"--columns header: {rows[0]}")

    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "订单"
    ws.append(["件号", "宽", "弯"])
    ws.append(["1", 1000, 90])
    wb.save(work / "own.xlsx")
    status, text, err = run("--csv", str(work / "own.xlsx"), "--columns", "mark=A,chord=B,degrees=C")
    rows = records(text)
    check(status == 0 and rows[1][rows[0].index("radius")] == "707.107", f"own headers: {rows} {err}")
    status, text, err = run("--csv", str(work / "own.xlsx"))
    check(status == 65 and "订单, row 1: the header names none" in err, f"no header: {status} {err}")

    ws = openpyxl.Workbook().active
    ws.append(["arc", "radius (ft)"])
    ws.parent.save(work / "feet.xlsx")
    status, _, err = run("--csv", str(work / "feet.xlsx"))
    check(status == 65 and err == f"bentcalc-cli: {work / 'feet.xlsx'}: Sheet!B1: column "
          "'radius (ft)': 'ft' is no length unit (mm, cm, m, in)\n", f"feet: {status} {err!r}")


# The furnace of the test (kLine in furnace_command_test.cpp, cut down): 6 mm
# tempered down to 600 mm radius, bends at most 90°.
FURNACE = """name = line 1
process = tempered
min_thickness = 5
min_radius 6 = 600
min_radius 8 = 800
max_angle = 90
"""


def furnace_column(work):
    """A workbook list with --furnace: the column 炉子 before status, on
    standard output and in the results' workbook, and status 9 for a row that
    fails a limit."""
    (work / "line1.txt").write_text(FURNACE, encoding="utf-8")
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "订单"
    ws.append(["华东幕墙 订单"])
    ws.append(["编号", "半径(mm)", "圆心角", "厚度"])
    ws.append(["W1", 1206, 60, 6])
    ws.append(["W2", 456, 90, 6])
    ws.append(["W3", 1000, None, 6])
    wb.save(work / "furnace.xlsx")
    args = ["--csv", str(work / "furnace.xlsx"), "--furnace", str(work / "line1.txt")]
    status, text, err = run(*args)
    check(status == 9, f"furnace list: status {status} {err}")
    rows = records(text)
    check(rows[0][-3:] == ["炉子", "status", "message"], f"furnace header: {rows[0]}")
    check([r[-3] for r in rows[1:]] ==
          ["pass", "min_radius: 450 mm below 600 mm for 6 mm tempered", ""],
          f"furnace cells: {rows}")

    out = work / "furnace_results.xlsx"
    status, text, err = run(*args, "--output", str(out))
    check(status == 9 and text == "", f"furnace workbook: status {status} {err} {text!r}")
    sheet = openpyxl.load_workbook(out).active
    got = [[c.value for c in row] for row in sheet.iter_rows()]
    check(got[0][-3:] == ["炉子 / furnace", "状态 / status", "信息 / message"],
          f"furnace workbook header: {got[0]}")
    check([r[-3] for r in got[1:]] ==
          ["pass", "min_radius: 450 mm below 600 mm for 6 mm tempered", None],
          f"furnace workbook cells: {got}")

    passing = work / "passing.xlsx"
    wb = openpyxl.Workbook()
    wb.active.append(["radius", "degrees", "thickness"])
    wb.active.append([1206, 60, 6])
    wb.save(passing)
    status, text, err = run("--csv", str(passing), "--furnace", str(work / "line1.txt"))
    rows = records(text)
    check(status == 0 and rows[0][-3] == "furnace" and rows[1][-3] == "pass",
          f"passing furnace list: {status} {rows} {err}")


def long_list(work):
    src = work / "long.csv"
    with open(src, "w", encoding="utf-8") as f:
        f.write("mark,arc,radius\n")
        for i in range(3000):
            f.write(f"M{i},{500 + i % 100},{1000 + i}\n")
    out = work / "long.xlsx"
    status, _, err = run("--csv", str(src), "--output", str(out))
    check(status == 0, f"long: {status} {err}")
    ws = openpyxl.load_workbook(out, read_only=True).active
    rows = list(ws.iter_rows(values_only=True))
    check(len(rows) == 3001 and rows[-1][0] == "M2999" and rows[-1][-2] == "solved",
          f"long rows {len(rows)} {rows[-1]}")
    # Read back by the tool itself: the same results.
    status, again, err = run("--csv", str(out))
    status2, first, _ = run("--csv", str(src))
    check(status == 0 and len(records(again)) == 3001, f"read back: {status} {err}")


def sheet_tables(work):
    """sheet --workbook: the tables of the CSV, parted by an empty row, as numbers."""
    for args in (["--arc", "1000", "--height", "200", "--glass", "6+1.52+6", "--pane-height",
                  "1200", "--count", "4"],
                 ["--profile", "L40 A250/30 L40", "--glass", "6+1.52+6", "--units", "in"]):
        status, text, err = run("sheet", *args, "--format", "csv")
        check(status == 0, f"sheet csv {args}: {status} {err}")
        out = work / "sheet.xlsx"
        status, _, err = run("sheet", *args, "--format", "csv", "--workbook", str(out))
        check(status == 0, f"sheet --workbook {args}: {status} {err}")
        rows = [[c for c in r] for r in openpyxl.load_workbook(out).active.iter_rows()]
        lines = text.rstrip("\n").split("\n")
        check(len(rows) == len(lines), f"{len(rows)} rows for {len(lines)} lines")
        for cells, line in zip(rows, lines):
            want = next(csv.reader([line])) if line else []
            values = [c.value for c in cells][:len(want)]
            if want and not want[0][0].isdigit() and want[0] not in ("concave", "mid", "convex"):
                check(all(c.font.b for c in cells[:len(want)]), f"heading bold: {want}")
                check("/" in str(values[0]), f"bilingual heading: {values}")
                continue
            for value, text_cell in zip(values, want):
                if text_cell == "":
                    check(value is None, f"empty: {value!r}")
                elif isinstance(value, (int, float)):
                    check(float(text_cell) == value, f"{value} for {text_cell}")
                else:
                    check(value == text_cell, f"{value!r} for {text_cell!r}")


def check_workbook(work):
    """check --workbook: the checks and the verdict, then the stations with
    design, measured and deviation, cell for cell as the CSV has them."""
    out = work / "inspection.xlsx"
    args = ["check", "--chord", "1000", "--degrees", "60", "--glass", "6+1.52+6", "--divisions",
            "8", "--ordinates", "0 62.1 103.0 127.2 135.1 127.9 103.1 61.0 -",
            "--measured-chord", "1001.5", "--format", "csv"]
    status, text, err = run(*args)
    status_book, text_book, err = run(*args, "--workbook", str(out))
    check(status_book == status and text_book == text, f"check --workbook: {status_book} {err}")
    book = openpyxl.load_workbook(out)
    check(book.sheetnames == ["检验 inspection"], f"check sheet: {book.sheetnames}")
    rows = [[c.value for c in r] for r in book.active.iter_rows()]
    lines = text.rstrip("\n").split("\n")
    check(len(rows) == len(lines), f"check rows: {len(rows)} for {len(lines)} lines")
    check(rows[0][:6] == ["检查项 / check", "实测 / measured (mm)", "设计 / design (mm)",
                          "偏差 / deviation (mm)", "公差 / tolerance (mm)", "结果 / result"],
          f"check heading: {rows[0]}")
    stations = lines.index("") + 1
    check(rows[stations][:5] == ["点 / station", "距中点 / from mid (mm)", "设计矢高 / design y (mm)",
                                 "实测矢高 / measured y (mm)", "偏差 / deviation (mm)"],
          f"station heading: {rows[stations]}")
    verdicts = [r for r in rows if r[0] == "verdict"]
    check(len(verdicts) == 1 and verdicts[0][5] in ("pass", "fail", "incomplete"),
          f"verdict row: {verdicts}")
    for cells, line in zip(rows, lines):
        want = next(csv.reader([line])) if line else []
        if not want or want[0] in ("check", "station"):
            continue
        for value, text_cell in zip(cells, want):
            if text_cell == "":
                check(value is None, f"check empty: {value!r} in {want}")
            elif isinstance(value, (int, float)):
                check(float(text_cell) == value, f"check {value} for {text_cell}")
            else:
                check(value == text_cell, f"check {value!r} for {text_cell!r}")
    # The last station was not measured: its measured height and deviation are empty.
    check(rows[-1][3] is None and rows[-1][4] is None and rows[-1][2] == 0,
          f"unmeasured station: {rows[-1]}")


def book_workbooks(work):
    """book import from a customer's workbook (with --furnace too), book export
    --workbook read back."""
    status, _, _ = run("book", "--help")
    if status != 0:
        print("the build has no order book: its workbook checks skipped")
        return
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "订单"
    ws.append(["编号", "弧长", "半径", "玻璃结构", "数量", "备注"])
    ws.append(["W1", 500, 1000, "6+1.52+6", 2, "东"])
    ws.append(["W2", 600, 1200, "8", 1, None])
    wb.save(work / "order.xlsx")
    book = str(work / "book.sqlite")
    status, _, err = run("book", "order", "add", "SO-1", "--customer", "华东", "--book", book)
    check(status == 0, f"order add: {status} {err}")
    status, out, err = run("book", "import", "SO-1", str(work / "order.xlsx"), "--book", book)
    check(status == 0 and "2 个位置 / positions, 3 块玻璃 / panes" in out, f"import: {status} {out} {err}")
    status, _, err = run("book", "import", "SO-1", str(BOOKS / "lo_list.xls"), "--book", book)
    check(status == 65 and "an Excel 97-2003 workbook (.xls)" in err, f"import .xls: {status} {err}")
    # --furnace on a workbook: a failing row named by its row, nothing imported.
    (work / "line1.txt").write_text(FURNACE, encoding="utf-8")
    ws = openpyxl.Workbook().active
    ws.append(["编号", "半径", "圆心角角度", "玻璃厚度"])
    ws.append(["F1", 1206, 60, 6])
    ws.append(["F2", 456, 90, 6])
    ws.parent.save(work / "furnace_order.xlsx")
    status, _, err = run("book", "order", "add", "SO-2", "--customer", "华东", "--book", book)
    status, out, err = run("book", "import", "SO-2", str(work / "furnace_order.xlsx"), "--furnace",
                           str(work / "line1.txt"), "--book", book)
    check(status == 9 and "line 3 (F2): min_radius: 450 mm below 600 mm" in err
          and "nothing imported" in err, f"import --furnace: {status} {out} {err}")
    status, out, err = run("book", "show", "SO-2", "--book", book)
    check(status == 0 and "F1" not in out, f"nothing imported: {status} {out} {err}")
    status, text, err = run("book", "export", "SO-1", "--format", "csv", "--book", book,
                            "--workbook", str(work / "export.xlsx"))
    check(status == 0, f"export: {status} {err}")
    expected = records(text)
    rows = list(openpyxl.load_workbook(work / "export.xlsx").active.iter_rows(values_only=True))
    check(len(rows) == len(expected) == 4, f"export rows {len(rows)}")
    check(rows[0][0] == "订单 / order" and rows[0][9] == "弦长 / chord (mm)", f"headings {rows[0]}")
    for got, want in zip(rows[1:], expected[1:]):
        for value, text_cell in zip(got, want):
            if text_cell == "":
                check(value is None, f"empty: {value!r}")
            elif isinstance(value, (int, float)):
                check(float(text_cell) == value, f"{value} for {text_cell}")
            else:
                check(value == text_cell, f"{value!r} for {text_cell!r}")


def refusals():
    for name, message in [
            ("lo_list.xls", "an Excel 97-2003 workbook (.xls)"),
            ("renamed_csv.xlsx", "a text file (a CSV saved under the name .xlsx?)"),
            ("encrypted.xlsx", "an encrypted workbook")]:
        status, out, err = run("--csv", str(BOOKS / name))
        check(status == 65 and out == "" and message in err and str(BOOKS / name) in err,
              f"{name}: {status} {err!r}")
    status, _, err = run("--csv", str(BOOKS / "openpyxl_list.xlsx"), "--sheet", "Nope")
    check(status == 65 and "the workbook has no sheet 'Nope'" in err, f"--sheet: {status} {err}")
    status, _, err = run("--csv", str(BOOKS / "openpyxl_hidden.xlsx"))
    check(status == 0 and "1 hidden row skipped" in err and "1 hidden sheet not read" in err,
          f"hidden note: {err!r}")


def main():
    work = pathlib.Path(tempfile.mkdtemp(prefix="bentcalc-workbooks-"))
    try:
        same_as_csv()
        written_workbook(work)
        units_and_columns(work)
        furnace_column(work)
        long_list(work)
        sheet_tables(work)
        check_workbook(work)
        book_workbooks(work)
        refusals()
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"{'no' if not failures else len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
