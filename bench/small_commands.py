#!/usr/bin/python3
"""Times bentcalc-cli's small commands as whole processes against an empty C++
program (bench/empty_program.cpp), the two run in turn, and prints each
command's median time and the median of the pairs' ratios.

usage: bench/small_commands.py [--pairs N] CLI EMPTY

CLI is build/cli/bentcalc-cli and EMPTY build/bench/empty_program. The
commands: --version, a check of 10 measured points against a design radius,
and a sheet with its SVG template (in a temporary folder).
"""
import argparse
import math
import os
import statistics
import subprocess
import sys
import tempfile
import time


def run(command, folder):
    start = time.perf_counter()
    done = subprocess.run(command, cwd=folder, stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    elapsed = time.perf_counter() - start
    if done.returncode not in (0, 7):
        sys.exit("small_commands.py: %s ended with status %d" % (command, done.returncode))
    return elapsed * 1000


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--pairs", type=int, default=40)
    parser.add_argument("cli")
    parser.add_argument("empty")
    args = parser.parse_args()
    cli, empty = os.path.abspath(args.cli), os.path.abspath(args.empty)
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "points.csv"), "w") as f:
            f.write("x,y\n")
            for i in range(10):
                t = 1.2 + 0.08 * i
                f.write("%.3f,%.3f\n" % (1000 * math.cos(t), 1000 * math.sin(t)))
        commands = {
            "--version": [cli, "--version"],
            "check, 10 points": [cli, "check", "--radius", "1000", "--arc", "800",
                                 "--points", "points.csv"],
            "sheet, SVG template": [cli, "sheet", "--arc", "1000", "--radius", "800",
                                    "--template", "t.svg"],
        }
        for command in list(commands.values()) + [[empty]]:
            run(command, folder)
        for name, command in commands.items():
            times, floors, ratios = [], [], []
            for turn in range(args.pairs):
                pair = [(command, times), ([empty], floors)]
                for what, into in (pair if turn % 2 == 0 else pair[::-1]):
                    into.append(run(what, folder))
                ratios.append(times[-1] / floors[-1])
            print("%-20s %6.2f ms, empty program %5.2f ms: %.2fx (median of %d pairs, %.2f to %.2f)"
                  % (name, statistics.median(times), statistics.median(floors),
                     statistics.median(ratios), args.pairs, min(ratios), max(ratios)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
