#!/usr/bin/python3
"""Runs two builds of bentcalc-cli on the same seeded random cutting list and
compares their outputs byte for byte.

usage: builds_agree.py [--panes N] [--seed S] [--list FILE] REFERENCE -- COMMAND...

REFERENCE is the build machine's bentcalc-cli; COMMAND the other build's
program with whatever starts it (for example: env WINEPREFIX=... wine
bentcalc-cli.exe). Exits 0 when the outputs, standard errors and exit statuses
are equal, 1 when they differ, 77 (skipped) when REFERENCE does not exist.

The list has every one of the fifteen pairs of the six geometric quantities
equally often, each with and without a glass thickness, the numbers written
with 0 to 4 decimals; one row in twenty is a text the calculation refuses
(no number, out of range, one or three quantities) so that the messages are
compared too.

Then the pane sheets of compound profiles, elliptical arches (their fits
searched on the project's own functions, so the same chain everywhere) and a
drawing's curve (an ellipse in a small DXF, fitted by tangent arcs), and the
SVG and DXF templates they write, are compared the same way.
"""
import argparse
import csv
import io
import math
import os
import subprocess
import sys

QUANTITIES = ["arc", "chord", "radius", "height", "degrees", "radians"]
PAIRS = [(a, b) for i, a in enumerate(QUANTITIES) for b in QUANTITIES[i + 1:]]
THICKNESSES = ["4", "5", "6", "8", "10", "12", "15", "19", "6.38", "10.76"]
REFUSED = ["abc", "1,5", '2"', "1.2.3", "-500", "0", "1e4000", "361", " ", "5e-324", "+7", "0x10", "∞"]
HEADER = ["order"] + QUANTITIES + ["cut", "thickness"]


class SplitMix64:
    """A small generator whose sequence is fixed by its seed on every Python."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFFFFFFFFFF

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & 0xFFFFFFFFFFFFFFFF
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & 0xFFFFFFFFFFFFFFFF
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & 0xFFFFFFFFFFFFFFFF
        return z ^ (z >> 31)

    def uniform(self, low, high):
        return low + (high - low) * (self.next() >> 11) / float(1 << 53)

    def below(self, n):
        return self.next() % n


def pane_row(rng, index):
    """One row: the pair index % 15, from a random arc of a circle."""
    pair = PAIRS[index % len(PAIRS)]
    radius = math.exp(rng.uniform(math.log(150.0), math.log(50000.0)))
    degrees = rng.uniform(0.5, 359.0) if rng.below(8) == 0 else rng.uniform(2.0, 180.0)
    theta = math.radians(degrees)
    value = {
        "arc": radius * theta,
        "chord": 2 * radius * math.sin(theta / 2),
        "radius": radius,
        "height": radius * (1 - math.cos(theta / 2)),
        "degrees": degrees,
        "radians": theta,
    }
    row = {name: "" for name in HEADER}
    row["order"] = str(index + 1)
    for name in pair:
        decimals = rng.below(5) + (2 if name == "radians" else 0)
        row[name] = "%.*f" % (decimals, value[name])
    if index // len(PAIRS) % 2:
        row["thickness"] = THICKNESSES[rng.below(len(THICKNESSES))]
    if rng.below(20) == 0:
        kind = rng.below(3)
        if kind == 0:  # a refused text in place of one of the two
            row[pair[rng.below(2)]] = REFUSED[rng.below(len(REFUSED))]
        elif kind == 1:  # one quantity only
            row[pair[1]] = ""
        else:  # a third one
            third = [q for q in QUANTITIES if q not in pair][rng.below(4)]
            row[third] = "%.3f" % value[third]
    return ",".join(csv_cell(row[name]) for name in HEADER)


def csv_cell(text):
    if any(c in text for c in ',"\r\n'):
        return '"' + text.replace('"', '""') + '"'
    return text


def write_list(path, panes, seed):
    rng = SplitMix64(seed)
    lines = [",".join(HEADER)] + [pane_row(rng, i) for i in range(panes)]
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("utf-8"))


def run(command, list_path):
    return subprocess.run(command + ["--csv", list_path], stdin=subprocess.DEVNULL,
                          capture_output=True, check=False)


# An arc of an ellipse between two lines, as a CAD program writes it: the
# chain is read, the ellipse fitted by tangent arcs. (group code, value) pairs.
DRAWING = [
    ("0", "SECTION"),
    ("2", "HEADER"),
    ("9", "$INSUNITS"),
    ("70", "4"),
    ("0", "ENDSEC"),
    ("0", "SECTION"),
    ("2", "ENTITIES"),
    ("0", "LINE"),
    ("8", "0"),
    ("10", "-700.0"),
    ("20", "-250.0"),
    ("11", "-700.0"),
    ("21", "0.0"),
    ("0", "ELLIPSE"),
    ("8", "0"),
    ("10", "0.0"),
    ("20", "0.0"),
    ("30", "0.0"),
    ("11", "700.0"),
    ("21", "0.0"),
    ("31", "0.0"),
    ("40", "0.4"),
    ("41", "0.0"),
    ("42", "3.141592653589793"),
    ("0", "LINE"),
    ("8", "0"),
    ("10", "700.0"),
    ("20", "0.0"),
    ("11", "700.0"),
    ("21", "-250.0"),
    ("0", "ENDSEC"),
    ("0", "EOF"),
]

# The sheets compared, each with the template file it writes (or None).
SHEETS = [
    (["--ellipse", "2000,600", "--glass", "10"], None),
    (["--ellipse", "2000,600", "--glass", "10", "--fit-tolerance", "0.1"], None),
    (["--ellipse", "360,130", "--glass", "6+1.52+6", "--divisions", "8"], None),
    (["--ellipse", "1500,900", "--glass", "8", "--format", "json"], None),
    (["--ellipse", "3000,400", "--glass", "10", "--fit-tolerance", "1", "--format", "csv"], None),
    (["--profile", "L40 A250/30 A-250/30 L40", "--glass", "6+1.52+6", "--divisions", "8"], None),
    (["--profile", "A1200/40 A600/50 A1200/40", "--glass", "12", "--format", "csv"], None),
    (["--dxf", "agree.dxf", "--glass", "10"], None),
    (["--ellipse", "360,130", "--glass", "6", "--template", "agree_ellipse.svg"],
     "agree_ellipse.svg"),
    (["--profile", "L40 A250/30 A-250/30 L40", "--glass", "6", "--template", "agree_s.dxf"],
     "agree_s.dxf"),
    (["--dxf", "agree.dxf", "--glass", "10", "--template", "agree_drawing.svg"],
     "agree_drawing.svg"),
]


def compare_sheets(reference, command, folder):
    """Runs every sheet of SHEETS in folder with both programs; True when
    their outputs, statuses and template files are the same bytes."""
    with open(os.path.join(folder, "agree.dxf"), "wb") as f:
        f.write("".join("%3s\r\n%s\r\n" % pair for pair in DRAWING).encode("ascii"))
    ok = True
    for args, written in SHEETS:
        results = []
        for program in ([reference], command):
            path = os.path.join(folder, written) if written else None
            if path and os.path.exists(path):
                os.remove(path)
            result = subprocess.run(program + ["sheet"] + args, stdin=subprocess.DEVNULL,
                                    capture_output=True, check=False, cwd=folder)
            data = b""
            if path and os.path.exists(path):
                with open(path, "rb") as f:
                    data = f.read()
            results.append((result.returncode, result.stdout, result.stderr, data))
        reference_result, other = results
        name = "sheet " + " ".join(args)
        if reference_result[0] != 0 or (written and not reference_result[3]):
            print("%s: the reference failed (status %d): %s" %
                  (name, reference_result[0], reference_result[2].decode(errors="replace")))
            ok = False
        for what, a, b in zip(("exit status", "output", "standard error", written or "file"),
                              reference_result, other):
            if a == b:
                continue
            ok = False
            if isinstance(a, bytes):
                line, x, y = first_difference(a, b)
                print("%s: %s differs, first at line %d:\n  %r\n  %r" % (name, what, line + 1, x, y))
            else:
                print("%s: %s differs: %r against %r" % (name, what, a, b))
    if ok:
        print("%d sheets equal byte for byte (profiles, ellipses, a drawing, templates)" %
              len(SHEETS))
    return ok


def first_difference(a, b):
    lines_a, lines_b = a.split(b"\n"), b.split(b"\n")
    for i, (x, y) in enumerate(zip(lines_a, lines_b)):
        if x != y:
            return i, x, y
    n = min(len(lines_a), len(lines_b))
    return n, b"<end>" if n >= len(lines_a) else lines_a[n], b"<end>" if n >= len(lines_b) else lines_b[n]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--panes", type=int, default=12000)
    parser.add_argument("--seed", type=int, default=18)
    parser.add_argument("--list", default="builds_agree_list.csv")
    parser.add_argument("reference")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not os.path.exists(args.reference):
        print("skipped: no reference program at %s (build it first)" % args.reference)
        return 77

    write_list(args.list, args.panes, args.seed)
    reference = run([args.reference], args.list)
    other = run(command, args.list)

    statuses = {}
    text = reference.stdout.decode("utf-8-sig", errors="replace")
    for row in list(csv.reader(io.StringIO(text, newline="")))[1:]:
        statuses[row[-2]] = statuses.get(row[-2], 0) + 1
    print("%d panes (seed %d, %d pairs), reference statuses: %s" %
          (args.panes, args.seed, len(PAIRS),
           ", ".join("%s %d" % kv for kv in sorted(statuses.items()))))

    ok = True
    if reference.returncode != 0 or statuses.get("solved", 0) < args.panes * 0.8:
        print("the reference did not compute the list: exit status %d, %s" %
              (reference.returncode, reference.stderr.decode(errors="replace")))
        ok = False
    for name, a, b in (("exit status", reference.returncode, other.returncode),
                       ("standard error", reference.stderr, other.stderr)):
        if a != b:
            print("%s differs: %r against %r" % (name, a, b))
            ok = False
    if reference.stdout != other.stdout:
        line, a, b = first_difference(reference.stdout, other.stdout)
        print("output differs (%d against %d bytes), first at line %d:\n  %r\n  %r" %
              (len(reference.stdout), len(other.stdout), line + 1, a, b))
        ok = False
    if ok:
        print("outputs equal byte for byte: %d bytes" % len(reference.stdout))
    folder = os.path.dirname(os.path.abspath(args.list))
    if not compare_sheets(os.path.abspath(args.reference), command, folder):
        ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
