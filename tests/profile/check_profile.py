#!/usr/bin/python3
"""The profile library's chains against a walk of their own: every segment
sampled densely with the plain circle formulas, each face offset point by point
along the walk's normal. Width, depth and girths come from those samples,
ordinates by bisection along the sampled face, and the elliptical arches'
largest deviation from distances to the ellipse found by golden-section search.
Usage: check_profile.py PROFILE_PROBE"""

import json
import math
import subprocess
import sys

SAMPLES = 4000  # per segment, an even number


def probe(*args):
    out = subprocess.run([sys.argv[1], *map(str, args)], check=True, capture_output=True, text=True)
    return json.loads(out.stdout)


def walk(segments, offset=0.0):
    """Points of the face `offset` to the left of the chain walked from (0, 0)
    heading along +x; positive radii turn clockwise."""
    return [p for piece in walk_pieces(segments, offset) for p in piece]


def walk_pieces(segments, offset=0.0):
    """The same points segment by segment, each piece from its start to its end."""
    x, y, h = 0.0, 0.0, 0.0
    pieces = []
    for s in segments:
        if s["line"]:
            points = []
            pieces.append(points)
            for k in range(SAMPLES + 1):
                d = s["length"] * k / SAMPLES
                px, py = x + d * math.cos(h), y + d * math.sin(h)
                points.append((px - offset * math.sin(h), py + offset * math.cos(h)))
            x, y = x + s["length"] * math.cos(h), y + s["length"] * math.sin(h)
        else:
            r, a = s["radius"], s["radians"]
            cx, cy = x + r * math.sin(h), y - r * math.cos(h)
            turn = a if r > 0 else -a
            points = []
            pieces.append(points)
            for k in range(SAMPLES + 1):
                hh = h - turn * k / SAMPLES
                px, py = cx - r * math.sin(hh), cy + r * math.cos(hh)
                points.append((px - offset * math.sin(hh), py + offset * math.cos(hh)))
            h -= turn
            x, y = cx - r * math.sin(h), cy + r * math.cos(h)
    return pieces


def on_chord(points):
    """The points turned and moved so that the first is at (-c/2, 0), the last at (c/2, 0)."""
    (x0, y0), (x1, y1) = points[0], points[-1]
    c = math.hypot(x1 - x0, y1 - y0)
    ux, uy = ((x1 - x0) / c, (y1 - y0) / c) if c > 0 else (1.0, 0.0)
    return c, [((x - x0) * ux + (y - y0) * uy - c / 2, -(x - x0) * uy + (y - y0) * ux) for x, y in points]


def length(pieces):
    """The pieces' polylines' lengths extrapolated (Richardson) from them and
    from every second point of them: exact to the fourth order of the step."""
    total = 0.0
    for points in pieces:
        fine = sum(math.dist(p, q) for p, q in zip(points, points[1:]))
        coarse = points[::2]
        coarse = sum(math.dist(p, q) for p, q in zip(coarse, coarse[1:]))
        total += (4 * fine - coarse) / 3
    return total


failures = []


def expect(what, got, want, tolerance):
    if not abs(got - want) <= tolerance:
        failures.append(f"{what}: {got!r}, expected {want!r} (within {tolerance})")


def check_chain(text, plies, given_depth, divisions):
    result = probe("chain", text, "+".join(map(str, plies)) if plies else "-", given_depth, divisions)
    segments = result["segments"]
    chord, points = on_chord(walk(segments))
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    expect(f"{text}: chord", result["chord"], chord, 1e-7)
    # Samples fall short of an arc's extreme by at most R (step / 2)^2 / 2.
    expect(f"{text}: width", result["width"], max(xs) - min(xs), 1e-4)
    expect(f"{text}: depth", result["depth"], max(ys) - min(ys), 1e-4)
    thickness = sum(plies)
    if "girths" in result:
        for face, depth in enumerate((0, thickness / 2, thickness)):
            expect(f"{text}: face {face} girth", result["girths"][face],
                   length(walk_pieces(segments, depth - given_depth)), 1e-6)
        before = 0.0
        for k, t in enumerate(plies):
            expect(f"{text}: ply {k} girth", result["plies"][k],
                   length(walk_pieces(segments, before + t / 2 - given_depth)), 1e-6)
            before += t
    # Ordinates: where the sampled face is a function of x, its height there.
    forward = all(q[0] >= p[0] - 1e-9 for p, q in zip(points, points[1:]))
    if result["ordinates"] is None:
        if forward and chord > 0:
            # Only a straight segment standing vertical may still step forward.
            x_runs = [abs(q[0] - p[0]) < 1e-12 and abs(q[1] - p[1]) > 1e-9 for p, q in zip(points, points[1:])]
            if not any(x_runs):
                failures.append(f"{text}: no ordinates, but the face goes forward along its chord")
        return
    if not forward:
        failures.append(f"{text}: ordinates given, but the face turns back")
        return
    for from_end, from_mid, y in result["ordinates"]:
        expect(f"{text}: from end", from_end, from_mid + chord / 2, 1e-9)
        lo, hi = 0, len(points) - 1
        while hi - lo > 1:
            mid = (lo + hi) // 2
            lo, hi = (mid, hi) if points[mid][0] <= from_mid else (lo, mid)
        (xa, ya), (xb, yb) = points[lo], points[hi]
        want = ya if xb == xa else ya + (yb - ya) * (from_mid - xa) / (xb - xa)
        # Between samples a chord falls short of its arc by R (step / 2)^2 / 2.
        expect(f"{text}: y at {from_mid:.3f}", y, want, 1e-4)


def distance_to_ellipse(a, b, x, y):
    x, y = abs(x), abs(y)
    f = lambda t: (a * math.cos(t) - x) ** 2 + (b * math.sin(t) - y) ** 2
    # Golden-section search about the point's own elliptic angle.
    t = math.atan2(y * a, x * b)
    lo, hi = max(0.0, t - 0.05), min(math.pi / 2, t + 0.05)
    g = (math.sqrt(5) - 1) / 2
    for _ in range(60):
        m1, m2 = hi - g * (hi - lo), lo + g * (hi - lo)
        lo, hi = (lo, m2) if f(m1) < f(m2) else (m1, hi)
    return math.sqrt(f((lo + hi) / 2))


def check_ellipse(span, rise, tolerance, arcs):
    result = probe("ellipse", span, rise, tolerance)
    segments = result["segments"]
    name = f"ellipse {span} x {rise} at {tolerance}"
    expect(f"{name}: arcs", len(segments), arcs, 0)
    a = span / 2
    # From the springing (-a, 0), heading up: the walk from (0, 0) heading +x
    # turned a quarter anticlockwise and moved there.
    global SAMPLES
    SAMPLES, kept = 1000, SAMPLES
    points = [(-a - y, x) for x, y in walk(segments)]
    SAMPLES = kept
    expect(f"{name}: right springing x", points[-1][0], a, 1e-8)
    expect(f"{name}: right springing y", points[-1][1], 0, 1e-8)
    crown = max(points, key=lambda p: p[1])
    expect(f"{name}: crown x", crown[0], 0, 1e-3)
    expect(f"{name}: crown y", crown[1], rise, 1e-8)
    measured = max(distance_to_ellipse(a, rise, x, y) for x, y in points)
    expect(f"{name}: largest deviation", result["max_deviation"], measured, 1e-5)
    if not measured <= tolerance:
        failures.append(f"{name}: measured deviation {measured} above the tolerance")


CHAINS = [
    ("L50 A700/90 L50", [6, 1.52, 6], 13.52, 8),
    ("A1500/20 A800/40 A1500/20", [6, 1.52, 6], 13.52, 10),
    ("L200 A1000/30 A-1000/30 L200", [8, 1.52, 8], 0, 12),
    ("L300 A600/90", [10], 5, 7),
    ("L100 A400/60 L50 A-250/40 A600/20", [6, 0.76, 6], 12.76, 9),
    ("A700/180", [6], 6, 6),
    ("L50 A700/180 L50", [6], 6, 6),
    ("A300/250", [6], 0, 4),
    ("A100/360", [], 0, 4),
    ("L120 L30", [6], 3, 3),
]

for chain in CHAINS:
    check_chain(*chain)
check_ellipse(2000, 600, 0.5, 9)
check_ellipse(2000, 600, 0.1, 13)

if failures:
    print("\n".join(failures))
    sys.exit(1)
print(f"{len(CHAINS)} chains and 2 elliptical arches agree")
