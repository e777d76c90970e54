#!/usr/bin/python3
"""`bentcalc-cli check --format json` read by Python's json module: the
fields a reader relies on, each point's deviation recomputed from the placed
design circle, the checks against the tolerances, the verdict and the exit
status.
    check_json.py BENTCALC_CLI
"""
import json
import math
import subprocess
import sys


def check(cli, args, stdin=""):
    run = subprocess.run([cli, "check", *args, "--format", "json"], input=stdin,
                         capture_output=True, text=True)
    return run.returncode, json.loads(run.stdout), run.stderr


def main():
    cli = sys.argv[1]
    faults = []
    # A pane of radius 1003 measured at 21 points in a turned, moved frame,
    # against a design of radius 1000 (chord 1000 at 60 degrees).
    points = []
    for i in range(21):
        t = math.radians(-28 + 56 * i / 20)
        x, y = 1003 * math.sin(t), 1003 * math.cos(t) + 0.3 * math.sin(3 * t * 6)
        a = 0.4
        points.append((math.cos(a) * x - math.sin(a) * y + 50, math.sin(a) * x + math.cos(a) * y - 800))
    csv = "x,y\n" + "".join(f"{x!r},{y!r}\n" for x, y in points)
    status, out, err = check(cli, ["--chord", "1000", "--degrees", "60", "--points", "-",
                                   "--radius-tolerance", "5", "--measured-girth", "1050"], csv)
    design_r = out["design"]["radius"]
    if abs(design_r - 1000) > 1e-9:
        faults.append(f"design radius {design_r}")
    for key in ("radius", "rms", "max_residual"):
        if not isinstance(out["fit"][key], float):
            faults.append(f"fit.{key} is {out['fit'][key]!r}")
    if abs(out["fit"]["radius"] - 1003) > 0.5:
        faults.append(f"fit.radius {out['fit']['radius']}")
    centre = out["deviation"]["placed_centre"]
    ds = [p["d"] for p in out["deviation"]["points"]]
    if len(ds) != len(points):
        faults.append(f"{len(ds)} deviations for {len(points)} points")
    for i, ((x, y), d) in enumerate(zip(points, ds)):
        want = math.hypot(x - centre["x"], y - centre["y"]) - design_r
        if abs(d - want) > 1e-9:
            faults.append(f"point {i + 1}: d {d!r}, from the placed circle {want!r}")
    largest = max(ds, key=abs)
    if out["deviation"]["max"] != largest:
        faults.append(f"deviation.max {out['deviation']['max']!r}, largest d {largest!r}")
    # The placed circle is a least-squares optimum: no small move lowers the sum.
    def cost(cx, cy):
        return sum((math.hypot(x - cx, y - cy) - design_r) ** 2 for x, y in points)
    base = cost(centre["x"], centre["y"])
    for dx, dy in ((1e-4, 0), (-1e-4, 0), (0, 1e-4), (0, -1e-4)):
        if cost(centre["x"] + dx, centre["y"] + dy) < base - 1e-12:
            faults.append(f"moving the placed centre by {dx}, {dy} lowers the sum")
    names = [c["name"] for c in out["checks"]]
    if names != ["shape", "radius", "girth"]:
        faults.append(f"checks {names}")
    for c in out["checks"]:
        if c["pass"] != (abs(c["value"]) <= c["tolerance"]):
            faults.append(f"check {c['name']}: pass {c['pass']} for {c['value']} ±{c['tolerance']}")
    verdict = "pass" if all(c["pass"] for c in out["checks"]) else "fail"
    if out["verdict"] != verdict:
        faults.append(f"verdict {out['verdict']}, the checks say {verdict}")
    if status != (0 if verdict == "pass" else 7):
        faults.append(f"exit status {status} for a {verdict}")
    if err:
        faults.append(f"standard error {err!r}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
