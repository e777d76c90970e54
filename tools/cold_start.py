#!/usr/bin/python3
"""Measures how long the window takes from exec until its window is mapped on
the X server, against a bare Qt Widgets program, and their memory after start.

usage: xvfb-run -a tools/cold_start.py [--pairs N] [--settle S] [--other W] WINDOW BARE

WINDOW is build/app/bentcalc and BARE build/bench/bare_window (one 500x293
label). The two are started in turn, N pairs (default 15) after one of each to
warm the file cache, the first of a pair alternating; each is timed from just
before exec to the MapNotify of its top-level window (read from the root
window with Xlib), left to settle S seconds (default 0.5), its resident memory
read from /proc, and ended. Prints each one's median, and the median and range
of the pairs' ratios WINDOW/BARE. --other adds another build of the window
(an earlier one, say) to every turn, with its own ratio to BARE.
--instructions counts instead, once each under valgrind's callgrind, the
instructions every program runs until it asks the X server to map its window
(its first xcb_map_window), and until it puts its first painting on it (its
first xcb_shm_put_image or xcb_put_image): figures a busy machine does not
move. Exits 2 when there is no X display.
"""
import argparse
import ctypes
import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
MAP_NOTIFY = 19


class XMapEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("event", ctypes.c_ulong),
        ("window", ctypes.c_ulong),
        ("override_redirect", ctypes.c_int),
    ]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xmap", XMapEvent), ("pad", ctypes.c_long * 24)]


class TRootWatch:
    """The MapNotify events of the root window's children."""

    def __init__(self):
        self.x = ctypes.CDLL("libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.display = self.x.XOpenDisplay(None)
        if not self.display:
            sys.exit("cold_start.py: no X display (run it under xvfb-run -a)")
        for name, args in {
            "XDefaultRootWindow": [ctypes.c_void_p],
            "XSelectInput": [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long],
            "XPending": [ctypes.c_void_p],
            "XNextEvent": [ctypes.c_void_p, ctypes.POINTER(XEvent)],
            "XConnectionNumber": [ctypes.c_void_p],
            "XFlush": [ctypes.c_void_p],
        }.items():
            getattr(self.x, name).argtypes = args
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        root = self.x.XDefaultRootWindow(self.display)
        self.x.XSelectInput(self.display, root, SUBSTRUCTURE_NOTIFY_MASK)
        self.x.XFlush(self.display)
        self.fd = self.x.XConnectionNumber(self.display)

    def drain(self):
        event = XEvent()
        while self.x.XPending(self.display):
            self.x.XNextEvent(self.display, ctypes.byref(event))

    def wait_for_map(self, timeout):
        """The time of the next top-level window's map, or None after timeout."""
        deadline = time.perf_counter() + timeout
        event = XEvent()
        while True:
            while self.x.XPending(self.display):
                self.x.XNextEvent(self.display, ctypes.byref(event))
                if event.type == MAP_NOTIFY and not event.xmap.override_redirect:
                    return time.perf_counter()
            left = deadline - time.perf_counter()
            if left <= 0:
                return None
            select.select([self.fd], [], [], left)


def resident_mb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def run_once(watch, program, settle):
    """(milliseconds to the map, MB resident after settling)."""
    watch.drain()
    start = time.perf_counter()
    process = subprocess.Popen([program], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               env=dict(os.environ, QT_QPA_PLATFORM="xcb"))
    mapped = watch.wait_for_map(timeout=30)
    try:
        if mapped is None:
            sys.exit(f"cold_start.py: {program} showed no window within 30 s")
        time.sleep(settle)
        memory = resident_mb(process.pid)
    finally:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
    return (mapped - start) * 1000, memory


def instructions_to_map(program):
    """The instructions program runs before its first xcb_map_window, and
    before its first painting is put on the X server (None if it never is)."""
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "callgrind.%p")
        command = ["valgrind", "--tool=callgrind", "--dump-before=xcb_map_window",
                   "--dump-before=xcb_shm_put_image", "--dump-before=xcb_put_image",
                   f"--callgrind-out-file={out}", program]
        process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   env=dict(os.environ, QT_QPA_PLATFORM="xcb"))
        # A part is written when the map is asked for, the next when the
        # first painting is put.
        deadline = time.monotonic() + 300
        parts = []
        while len(parts) < 2 and time.monotonic() < deadline and process.poll() is None:
            time.sleep(0.5)
            parts = sorted(name for name in os.listdir(folder)
                           if name.endswith(".1") or name.endswith(".2"))
        time.sleep(1)
        # callgrind writes its last part on SIGINT; a program that ignores it
        # is ended after a while (its parts so far are kept).
        process.send_signal(signal.SIGINT)
        try:
            process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        parts = sorted(name for name in os.listdir(folder)
                       if name.endswith(".1") or name.endswith(".2"))
        if not parts:
            sys.exit(f"cold_start.py: {program} asked for no map under callgrind")
        counts = []
        for part in parts:
            with open(os.path.join(folder, part)) as dump:
                for line in dump:
                    if line.startswith("summary:"):
                        counts.append(int(line.split()[1]))
                        break
        if not counts:
            sys.exit(f"cold_start.py: no instruction count for {program}")
        return counts[0], (sum(counts[:2]) if len(counts) > 1 else None)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--pairs", type=int, default=15)
    parser.add_argument("--settle", type=float, default=0.5)
    parser.add_argument("--other", help="another build of the window, measured in the same turns")
    parser.add_argument("--instructions", action="store_true",
                        help="count the instructions to the map under callgrind")
    parser.add_argument("window")
    parser.add_argument("bare")
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        print("cold_start.py: DISPLAY is not set (run it under xvfb-run -a)", file=sys.stderr)
        return 2
    programs = {"window": args.window, "bare": args.bare}
    if args.other:
        programs["other"] = args.other
    if args.instructions:
        if shutil.which("valgrind") is None:
            sys.exit("cold_start.py: --instructions needs valgrind")
        counts = {name: instructions_to_map(program) for name, program in programs.items()}
        for name, program in programs.items():
            mapped, painted = counts[name]
            line = (f"{name:7} {mapped / 1e6:7.1f} M instructions to the map, "
                    f"{mapped / counts['bare'][0]:.3f} of bare")
            if painted and counts["bare"][1]:
                line += (f"; {painted / 1e6:7.1f} M to the first painting, "
                         f"{painted / counts['bare'][1]:.3f} of bare")
            print(f"{line}  ({program})")
        return 0
    watch = TRootWatch()
    for program in programs.values():
        run_once(watch, program, 0)
    times = {name: [] for name in programs}
    memory = {name: [] for name in programs}
    ratios = {name: [] for name in programs if name != "bare"}
    names = list(programs)
    for turn in range(args.pairs):
        # Each program first in its turn as often as the others.
        order = names[turn % len(names):] + names[:turn % len(names)]
        taken = {}
        for name in order:
            taken[name] = run_once(watch, programs[name], args.settle)
            times[name].append(taken[name][0])
            memory[name].append(taken[name][1])
        for name in ratios:
            ratios[name].append(taken[name][0] / taken["bare"][0])
    load = os.getloadavg()[0]
    for name, program in programs.items():
        print(f"{name:7} {statistics.median(times[name]):7.1f} ms to the map, "
              f"{statistics.median(memory[name]):5.1f} MB resident  ({program})")
    for name, values in ratios.items():
        print(f"{name:7} / bare: {statistics.median(values):.3f} (median of {args.pairs} turns; "
              f"{min(values):.3f} to {max(values):.3f}), memory "
              f"{statistics.median(memory[name]) / statistics.median(memory['bare']):.3f}")
    print(f"load average {load:.2f} at the end")
    return 0


if __name__ == "__main__":
    sys.exit(main())
