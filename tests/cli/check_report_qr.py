#!/usr/bin/python3
"""The inspection sheet: the PDF rendered by poppler's pdftoppm, its QR code
decoded by zbarimg to what was asked (pane mark, verdict, largest deviation),
its text read by pdftotext; one passing and one failing pane.
    check_report_qr.py BENTCALC_CLI
    check_report_qr.py --wine WINE... BENTCALC_CLI.EXE   (the Windows program, given
                                                          the sheet's path as Z:\...)
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

DESIGN = ["--chord", "1000", "--degrees", "60", "--divisions", "8", "--glass", "6+1.52+6"]
CASES = [
    # name, ordinates, id, verdict
    ("pass", "0 62.1 103.0 127.2 135.1 127.9 103.1 61.0 0", "W1-017", "pass"),
    ("fail", "0 64.1 109.0 127.2 135.1 127.9 103.1 57.0 0", "W1-018", "fail"),
]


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
        for name, heights, mark, verdict in CASES:
            pdf = os.path.join(tmp, f"{name}.pdf")
            # Wine's drive Z: is the build machine's root.
            report = "Z:" + pdf.replace("/", "\\") if windows else pdf
            args = [*cli, "check", *DESIGN, "--ordinates", heights, "--id", mark, "--order",
                    "SO-118", "--inspector", "王工", "--report", report]
            run = subprocess.run(args + ["--format", "json"], capture_output=True, text=True)
            if run.returncode != (0 if verdict == "pass" else 7):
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
            for words in (mark, "SO-118", "王工", "合格 PASS" if verdict == "pass" else "不合格 FAIL",
                          "deviations magnified ×", f"{largest:.3f}"):
                if words not in text:
                    faults.append(f"{name}: the sheet's text lacks {words!r}")
            pages = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
            if "Pages:           1\n" not in pages or "(A4)" not in pages:
                faults.append(f"{name}: not one A4 page: {pages}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
