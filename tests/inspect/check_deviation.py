#!/usr/bin/python3
"""A design with a known radius error and ripple: the deviations the
inspection library gives against the same least squares solved here in
plain Python (Gauss-Newton on the distances, from the true circle).
    check_deviation.py FIT_DRIVER
"""
import math
import subprocess
import sys


def solve(a, b):
    """a x = b for a small square system (Gaussian elimination)."""
    n = len(b)
    m = [row[:] + [b[i]] for i, row in enumerate(a)]
    for c in range(n):
        p = max(range(c, n), key=lambda r: abs(m[r][c]))
        m[c], m[p] = m[p], m[c]
        for r in range(c + 1, n):
            f = m[r][c] / m[c][c]
            for k in range(c, n + 1):
                m[r][k] -= f * m[c][k]
    x = [0.0] * n
    for c in reversed(range(n)):
        x[c] = (m[c][n] - sum(m[c][k] * x[k] for k in range(c + 1, n))) / m[c][c]
    return x


def gauss_newton(points, cx, cy, r, free_radius):
    for _ in range(50):
        rows, res = [], []
        for x, y in points:
            rho = math.hypot(x - cx, y - cy)
            j = [-(x - cx) / rho, -(y - cy) / rho] + ([-1.0] if free_radius else [])
            rows.append(j)
            res.append(rho - r)
        n = len(rows[0])
        jtj = [[sum(row[i] * row[k] for row in rows) for k in range(n)] for i in range(n)]
        jtd = [-sum(row[i] * d for row, d in zip(rows, res)) for i in range(n)]
        step = solve(jtj, jtd)
        cx, cy = cx + step[0], cy + step[1]
        if free_radius:
            r += step[2]
        if max(abs(s) for s in step) < 1e-13 * (1 + abs(r)):
            break
    return cx, cy, r


def run(driver, design_radius, points):
    text = f"{design_radius!r}\n" + "".join(f"{x!r} {y!r}\n" for x, y in points)
    out = subprocess.run([driver], input=text, capture_output=True, text=True, check=True).stdout
    fit, placed, d = None, None, []
    for line in out.splitlines():
        word, *values = line.split()
        values = [float(v) for v in values]
        if word == "fit":
            fit = values
        elif word == "placed":
            placed = values
        elif word == "d":
            d.append(values[0])
    return fit, placed, d


def case(driver, name, design_radius, true_radius, ripple, waves, half_angle_deg, count,
         frame_angle, frame_shift):
    """Points of a face of true_radius with a ripple of `ripple` mm
    (waves across the span), turned and moved into another frame."""
    half = math.radians(half_angle_deg)
    cos_f, sin_f = math.cos(frame_angle), math.sin(frame_angle)
    points = []
    for i in range(count):
        t = -half + 2 * half * i / (count - 1)
        rho = true_radius + ripple * math.sin(waves * math.pi * (t + half) / (2 * half))
        x, y = rho * math.sin(t), rho * math.cos(t) - true_radius
        points.append((cos_f * x - sin_f * y + frame_shift[0], sin_f * x + cos_f * y + frame_shift[1]))
    fit, placed, d = run(driver, design_radius, points)
    # The true circle's centre in the points' frame, the start of both fits.
    cx0 = -sin_f * -true_radius + frame_shift[0]
    cy0 = cos_f * -true_radius + frame_shift[1]
    fcx, fcy, fr = gauss_newton(points, cx0, cy0, true_radius, True)
    pcx, pcy, _ = gauss_newton(points, cx0, cy0, design_radius, False)
    expected_d = [math.hypot(x - pcx, y - pcy) - design_radius for x, y in points]
    residuals = [math.hypot(x - fcx, y - fcy) - fr for x, y in points]
    expected_rms = math.sqrt(sum(e * e for e in residuals) / len(residuals))
    faults = []

    def near(what, got, want, tol=1e-7):
        if not abs(got - want) <= tol:
            faults.append(f"{name}: {what} {got!r}, Python {want!r}")

    # A flat arc leaves the centre and radius ill-determined (the sum hardly
    # changes along its valley): they agree to 1e-10 of the radius, the
    # distances far closer.
    near("fit radius", fit[2], fr, 1e-10 * fr)
    near("fit centre x", fit[0], fcx, 1e-10 * fr)
    near("fit centre y", fit[1], fcy, 1e-10 * fr)
    near("fit rms", fit[3], expected_rms, 1e-9)
    near("fit max", fit[4], max(abs(e) for e in residuals), 1e-9)
    near("placed centre x", placed[0], pcx, 1e-10 * design_radius)
    near("placed centre y", placed[1], pcy, 1e-10 * design_radius)
    if len(d) != len(points):
        faults.append(f"{name}: {len(d)} deviations for {len(points)} points")
    for i, (got, want) in enumerate(zip(d, expected_d)):
        near(f"d[{i}]", got, want, 1e-9)
    # A radius error alone: the design moves onto the middle of the span, so
    # the deviations are symmetric and change sign between middle and ends.
    if ripple == 0:
        for i in range(len(d) // 2):
            near(f"d[{i}] against its mirror", d[i], d[-1 - i], 1e-9)
        if not d[0] * d[len(d) // 2] < 0:
            faults.append(f"{name}: the deviations keep one sign: {d[0]!r}, {d[len(d) // 2]!r}")
    return faults


def main():
    driver = sys.argv[1]
    cases = [
        # name, design R, true R, ripple, waves, half angle, points, frame turn, shift
        ("radius error only", 1000.0, 1004.0, 0.0, 0, 30, 21, 0.0, (0.0, 0.0)),
        ("radius error and ripple", 1000.0, 1003.0, 0.6, 3, 35, 25, 0.0, (0.0, 0.0)),
        ("flat arc with ripple, turned", 5000.0, 4980.0, 0.4, 5, 6, 41, 0.7, (1234.5, -987.0)),
        ("deep bend, measuring arm frame", 600.0, 597.5, 1.2, 2, 80, 33, -2.1, (-3.0e4, 2.0e4)),
        ("tight radius, little ripple", 300.0, 301.0, 0.1, 7, 60, 50, 3.0, (15.0, 15.0)),
    ]
    faults = []
    for row in cases:
        faults += case(driver, *row)
    for fault in faults:
        print(fault)
    print(f"{len(cases)} cases, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
