#!/usr/bin/python3
"""The pane sheet on paper (sheet --report): the PDF read back by poppler's
pdftotext and pdfinfo. Every ply's cut length, every ordinate and station,
the pane mark, the order, the quantity and the date are on its pages, which
are A4; a long ordinate table flows onto further pages with its headings
again; the template of the same run carries the mark and the order in its
title block. The command's refusals of --report, --id and --order.
    sheet_report_pdf.py BENTCALC_CLI
    sheet_report_pdf.py --wine WINE... BENTCALC_CLI.EXE
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

ORDER = "客户：上海某某幕墙工程有限公司 第3批"
CASES = [
    # name, sheet options, pages
    ("laminated", ["--arc", "1200", "--height", "150", "--glass", "8+1.52+8", "--legs", "100",
                   "--divisions", "12", "--pane-height", "900", "--count", "4"], 1),
    # 401 stations: the ordinates go on over eight further pages.
    ("long", ["--chord", "2000", "--height", "300", "--glass", "10", "--stations", "5"], 9),
    ("profile", ["--profile", "L40 A250/30 A-400/20 L60", "--glass", "6+1.52+6", "--divisions",
                 "8", "--pane-height", "1200"], 1),
    ("inches", ["--chord", "40", "--height", "5", "--units", "in", "--glass", "0.25",
                "--divisions", "6"], 1),
]


def run(cli, args):
    return subprocess.run([*cli, *args], capture_output=True, text=True)


def three(value):
    return f"{value:.3f}"


def expected_figures(sheet):
    """The cut lengths, the ordinates and the stations of the sheet's JSON."""
    figures = [three(p["cut"]) for p in sheet.get("plies", [])]
    for s in sheet.get("ordinates", {}).get("stations", []):
        figures += [three(s["from_end"]), three(s["y"])]
    return figures


def main():
    cli = sys.argv[1:]
    windows = cli[0] == "--wine"
    if windows:
        cli = cli[1:]
    for tool in ("pdftotext", "pdfinfo"):
        if shutil.which(tool) is None:
            print(f"{tool} is not installed (poppler-utils)")
            return 77
    faults = []
    with tempfile.TemporaryDirectory() as tmp:
        def path(name):
            # Wine's drive Z: is the build machine's root.
            full = os.path.join(tmp, name)
            return ("Z:" + full.replace("/", "\\")) if windows else full

        for name, options, pages in CASES:
            pdf, template = os.path.join(tmp, name + ".pdf"), os.path.join(tmp, name + "_t.pdf")
            mark = "W1-" + name
            given = ["sheet", *options, "--id", mark, "--order", ORDER]
            done = run(cli, [*given, "--report", path(name + ".pdf"), "--template",
                             path(name + "_t.pdf"), "--format", "json"])
            if done.returncode != 0:
                faults.append(f"{name}: exit status {done.returncode}: {done.stderr}")
                continue
            sheet = json.loads(done.stdout)
            text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True,
                                  text=True, check=True).stdout
            words = set(text.split())
            figures = expected_figures(sheet)
            if not figures:
                faults.append(f"{name}: the sheet's JSON has no cuts or ordinates")
            for figure in figures:
                if figure not in words:
                    faults.append(f"{name}: the pane sheet lacks {figure}")
            flat = re.sub(r"\s+", "", text)
            count = options[options.index("--count") + 1] if "--count" in options else "1"
            date = re.search(r"\d{4}-\d{2}-\d{2}", text)
            for want in (mark, re.sub(r"\s+", "", ORDER), "加工单", "数量/quantity" + count):
                if want not in flat:
                    faults.append(f"{name}: the pane sheet lacks {want!r}")
            if date is None:
                faults.append(f"{name}: the pane sheet has no date")
            info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
            if f"Pages:           {pages}\n" not in info or "(A4)" not in info:
                faults.append(f"{name}: not {pages} A4 pages: {info}")
            if pages > 1 and "（续 / continued）" not in text:
                faults.append(f"{name}: a table going on over a page does not say so")
            title = subprocess.run(["pdftotext", "-f", "1", "-l", "1", template, "-"],
                                   capture_output=True, text=True, check=True).stdout
            if re.sub(r"\s+", "", f"{mark} / {ORDER}") not in re.sub(r"\s+", "", title):
                faults.append(f"{name}: the template's title block lacks the mark and order")

        refusals = [
            (["--report", path("a.png")], 64,
             f"bentcalc-cli: option '--report': '{path('a.png')}' is not a .pdf file name\n"),
            (["--id", "W" * 65], 64,
             "bentcalc-cli: option '--id': '" + "W" * 40 + "…' is longer than 64 bytes\n"),
            (["--order", "a\tb"], 64,
             "bentcalc-cli: option '--order': 'a\\x09b' holds a control character (byte 2)\n"),
        ]
        if not windows:
            refusals.append((["--report", os.path.join(tmp, "no", "such", "a.pdf")], 73, None))
        for extra, status, message in refusals:
            done = run(cli, ["sheet", "--chord", "1000", "--height", "100", *extra])
            if done.returncode != status:
                faults.append(f"{extra}: status {done.returncode}, not {status}: {done.stderr}")
            if message is not None and done.stderr != message:
                faults.append(f"{extra}: said {done.stderr!r}, not {message!r}")
            if message is None and not done.stderr.startswith(
                    "bentcalc-cli: 加工单 / the pane sheet: cannot write"):
                faults.append(f"{extra}: said {done.stderr!r}")
            if done.stdout:
                faults.append(f"{extra}: wrote a sheet to standard output")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
