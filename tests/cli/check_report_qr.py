#!/usr/bin/python3
"""The inspection sheet: the PDF rendered by poppler's pdftoppm, its QR code
decoded by zbarimg to what was asked (pane mark, verdict, largest deviation),
its text read by pdftotext; a passing and a failing pane, one with a long
mark and a realistic order text, and a profile's; with pdftotext -bbox, no
word crosses the QR code or the page's edge. A pane of 121 stations: every
station on the sheet, over further pages, and every tolerance of the file in
the footer.
    check_report_qr.py BENTCALC_CLI
    check_report_qr.py --wine WINE... BENTCALC_CLI.EXE   (the Windows program, given
                                                          the sheet's path as Z:\...)
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

ARC = ["--chord", "1000", "--degrees", "60", "--divisions", "8", "--glass", "6+1.52+6"]
PROFILE = ["--profile", "L40 A250/30 A-400/20 L60", "--divisions", "8", "--glass", "6+1.52+6"]
ORDER = "客户：上海某某幕墙工程有限公司 项目：浦东新区某某大厦东立面弯钢化中空夹胶玻璃 第3批"
CASES = [
    # name, design, ordinates, id, order, verdict
    ("pass", ARC, "0 62.1 103.0 127.2 135.1 127.9 103.1 61.0 0", "W1-017", "SO-118", "pass"),
    ("fail", ARC, "0 64.1 109.0 127.2 135.1 127.9 103.1 57.0 0", "W1-018", "SO-118", "fail"),
    # The longest mark the command takes, and an order that wraps.
    ("long", ARC, "0 62.1 103.0 127.2 135.1 127.9 103.1 61.0 0", "幕墙-W1-" + "8" * 54, ORDER,
     "pass"),
    ("profile", PROFILE, "0 11.9 17.5 15.5 4.7 -3.4 -5.6 -3.4 0", "W2-031", ORDER, "pass"),
]
STATUS = {"pass": 0, "fail": 7, "incomplete": 8}
# The page and the QR code's square (15 mm in from the right, 10 mm down, 36
# mm a side), in PDF points.
MM = 72 / 25.4
PAGE = (595.0, 842.0)
QR = ((210 - 15 - 36) * MM, 10 * MM, (210 - 15) * MM, 46 * MM)


def crossing_words(pdf):
    """The words whose boxes leave the page, or cross the QR code on the first page (the
    only one that has it)."""
    html = subprocess.run(["pdftotext", "-bbox", pdf, "-"], capture_output=True, text=True,
                          check=True).stdout
    bad = []
    for number, page in enumerate(html.split("<page ")[1:], start=1):
        for m in re.finditer(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" '
                             r'yMax="([\d.]+)">([^<]*)</word>', page):
            x0, y0, x1, y1 = (float(v) for v in m.groups()[:4])
            word = m.group(5)
            if x0 < 0 or y0 < 0 or x1 > PAGE[0] or y1 > PAGE[1]:
                bad.append(f"{word!r} leaves page {number} at ({x0:.1f}, {y0:.1f})-"
                           f"({x1:.1f}, {y1:.1f})")
            if number == 1 and x0 < QR[2] and x1 > QR[0] and y0 < QR[3] and y1 > QR[1]:
                bad.append(f"{word!r} crosses the QR code at ({x0:.1f}, {y0:.1f})-"
                           f"({x1:.1f}, {y1:.1f})")
    return bad


def long_list_faults(cli, windows, tmp):
    """A perfect pane measured at 121 stations, against a file of every tolerance."""
    design = ["--chord", "2000", "--height", "300", "--divisions", "120"]
    sheet = json.loads(subprocess.run([*cli, "sheet", *design, "--format", "json"],
                                      capture_output=True, text=True, check=True).stdout)
    heights = " ".join(f"{s['y']:.3f}" for s in sheet["ordinates"]["stations"])
    tolerances = os.path.join(tmp, "tolerances.txt")
    with open(tolerances, "w", encoding="utf-8") as f:
        f.write("shape = 2.5\nradius = 12\nchord = 4\nheight = 3.5\ngirth = 6\ncoverage = 0.9\n")
    pdf = os.path.join(tmp, "long.pdf")
    def win(p):
        return "Z:" + p.replace("/", "\\") if windows else p
    run = subprocess.run([*cli, "check", *design, "--ordinates", heights, "--tolerances",
                          win(tolerances), "--id", "W9-121", "--report", win(pdf)],
                         capture_output=True, text=True)
    if run.returncode != 0:
        return [f"long: exit status {run.returncode}: {run.stderr}"]
    faults = []
    text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True,
                          check=True).stdout
    words = text.split()
    for i, s in enumerate(sheet["ordinates"]["stations"]):
        # The station's number and its design height, on one line of the table.
        row = re.search(rf"^\s*{i + 1}\s+{s['from_mid']:.3f}\s+{s['y']:.3f}\s", text, re.M)
        if row is None:
            faults.append(f"long: station {i + 1} ({s['from_mid']:.3f}, {s['y']:.3f}) is missing")
    for tolerance in ("吻合度 shape ±2.500 mm", "半径 radius ±12.000 mm", "弦长 chord ±4.000 mm",
                      "拱高 height ±3.500 mm", "弧长 girth ±6.000 mm", "coverage ≥ 90.0 %"):
        if re.sub(r"\s+", "", tolerance) not in re.sub(r"\s+", "", text):
            faults.append(f"long: the footer lacks {tolerance!r}")
    pages = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
    count = re.search(r"Pages:\s+(\d+)", pages)
    if count is None or int(count.group(1)) < 2 or "(A4)" not in pages:
        faults.append(f"long: not several A4 pages: {pages}")
    elif f"page {count.group(1)} of {count.group(1)}" not in text:
        faults.append("long: the last page is not numbered as the last")
    if "continued on page 2" not in text or "W9-121" not in words:
        faults.append("long: the first page does not say the table goes on")
    faults.extend(f"long: {word}" for word in crossing_words(pdf))
    return faults


def main():
    cli = sys.argv[1:]
    windows = cli[0] == "--wine"
    if windows:
        cli = cli[1:]
    for tool in ("pdftoppm", "pdftotext", "zbarimg"):
        if shutil.which(tool) is None:
            print(f"{tool} is not installed (poppler-utils, zbar-tools)")
            return 77
    faults = []
    with tempfile.TemporaryDirectory() as tmp:
        for name, design, heights, mark, order, verdict in CASES:
            pdf = os.path.join(tmp, f"{name}.pdf")
            # Wine's drive Z: is the build machine's root.
            report = "Z:" + pdf.replace("/", "\\") if windows else pdf
            args = [*cli, "check", *design, "--ordinates", heights, "--id", mark, "--order",
                    order, "--inspector", "王工", "--report", report]
            run = subprocess.run(args + ["--format", "json"], capture_output=True, text=True)
            if run.returncode != STATUS[verdict]:
                faults.append(f"{name}: exit status {run.returncode}: {run.stderr}")
                continue
            out = json.loads(run.stdout)
            largest = out["deviation"]["max"]
            png = os.path.join(tmp, name)
            subprocess.run(["pdftoppm", "-r", "150", "-png", "-singlefile", pdf, png], check=True)
            decoded = subprocess.run(["zbarimg", "-q", "--raw", png + ".png"], capture_output=True,
                                     text=True).stdout
            want = (f"bentcalc inspection\nid: {mark}\nverdict: {verdict}\n"
                    f"max deviation: {largest:.3f} mm\n")
            if decoded.rstrip("\n") != want.rstrip("\n"):
                faults.append(f"{name}: the QR code says {decoded!r}, expected {want!r}")
            text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True,
                                  text=True, check=True).stdout
            for words in ("王工", "合格 PASS" if verdict == "pass" else "不合格 FAIL",
                          "deviations magnified ×", f"{largest:.3f}", "coverage"):
                if words not in text:
                    faults.append(f"{name}: the sheet's text lacks {words!r}")
            # A wrapped text is on the sheet whole, its lines joined.
            flat = re.sub(r"\s+", "", text)
            for words in (mark, order):
                if re.sub(r"\s+", "", words) not in flat:
                    faults.append(f"{name}: the sheet's text lacks {words!r}")
            faults.extend(f"{name}: {word}" for word in crossing_words(pdf))
            pages = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
            if "Pages:           1\n" not in pages or "(A4)" not in pages:
                faults.append(f"{name}: not one A4 page: {pages}")
        faults.extend(long_list_faults(cli, windows, tmp))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
