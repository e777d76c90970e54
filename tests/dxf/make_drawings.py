#!/usr/bin/python3
"""Writes the drawings the DXF import is tested on, with ezdxf as the
independent writer, and the figures they should give as computed here.

    make_drawings.py FOLDER

Every drawing is FOLDER/<name>.dxf (and one .dwg); FOLDER/expected.txt holds
lines "<name> <key> <value>": the exact girth of a drawn profile, the true
length of a curve, and FOLDER/<name>.points the points of a spline or ellipse
as ezdxf evaluates it, one "x y" a line, for the fit's distance from them.
"""
import math
import os
import sys

import ezdxf
from ezdxf.math import BSpline, Vec3, fit_points_to_cad_cv

FOLDER = sys.argv[1]
EXPECTED = []


def expect(name, key, value):
    EXPECTED.append(f"{name} {key} {value!r}")


def new(version="R2010", units=4):
    doc = ezdxf.new(version)
    if units is None:
        if "$INSUNITS" in doc.header:
            del doc.header["$INSUNITS"]
    else:
        doc.header["$INSUNITS"] = units
    return doc


def save(doc, name):
    doc.saveas(os.path.join(FOLDER, name + ".dxf"))


def walk(profile, x=0.0, y=0.0, heading=0.0):
    """The pieces of a typed profile ("L300 A600/90") walked from (x, y): a
    line ("L", p0, p1) or an arc ("A", centre, radius, p0, p1, clockwise).
    A positive radius turns clockwise, as the program's profiles do."""
    pieces = []
    for word in profile.split():
        if word[0] == "L":
            length = float(word[1:])
            x1, y1 = x + length * math.cos(heading), y + length * math.sin(heading)
            pieces.append(("L", (x, y), (x1, y1)))
            x, y = x1, y1
        else:
            radius, degrees = (float(v) for v in word[1:].split("/"))
            theta = math.radians(degrees)
            turn = theta if radius > 0 else -theta
            cx, cy = x + radius * math.sin(heading), y - radius * math.cos(heading)
            chord = 2 * abs(radius) * math.sin(theta / 2)
            x1 = x + chord * math.cos(heading - turn / 2)
            y1 = y + chord * math.sin(heading - turn / 2)
            pieces.append(("A", (cx, cy), abs(radius), (x, y), (x1, y1), radius > 0))
            x, y, heading = x1, y1, heading - turn
    return pieces


def girth(profile):
    total = 0.0
    for word in profile.split():
        if word[0] == "L":
            total += float(word[1:])
        else:
            radius, degrees = (float(v) for v in word[1:].split("/"))
            total += abs(radius) * math.radians(degrees)
    return total


def moved(point, degrees=0.0, dx=0.0, dy=0.0, flip=False, scale=1.0):
    x, y = point[0] * scale, point[1] * scale
    if flip:
        y = -y
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))
    return (c * x - s * y + dx, s * x + c * y + dy)


def add_pieces(space, pieces, layer="CURVE", reverse=False, **move):
    """The pieces as LINE and ARC entities, moved; reverse draws them from the
    other end (each ARC is anticlockwise in DXF whichever way it is walked)."""
    order = reversed(pieces) if reverse else pieces
    for piece in order:
        if piece[0] == "L":
            p0, p1 = moved(piece[1], **move), moved(piece[2], **move)
            if reverse:
                p0, p1 = p1, p0
            space.add_line(p0, p1, dxfattribs={"layer": layer})
        else:
            _, centre, radius, p0, p1, clockwise = piece
            c = moved(centre, **move)
            q0, q1 = moved(p0, **move), moved(p1, **move)
            if move.get("flip"):
                clockwise = not clockwise
            a0 = math.degrees(math.atan2(q0[1] - c[1], q0[0] - c[0]))
            a1 = math.degrees(math.atan2(q1[1] - c[1], q1[0] - c[0]))
            start, end = (a1, a0) if clockwise else (a0, a1)
            space.add_arc(c, radius * move.get("scale", 1.0), start, end,
                          dxfattribs={"layer": layer})


def bulged_vertices(pieces):
    """(x, y, bulge) of a walked profile: a bulge is anticlockwise positive."""
    vertices = []
    for piece in pieces:
        if piece[0] == "L":
            vertices.append((*piece[1], 0.0))
        else:
            _, centre, radius, p0, p1, clockwise = piece
            a0 = math.atan2(p0[1] - centre[1], p0[0] - centre[0])
            a1 = math.atan2(p1[1] - centre[1], p1[0] - centre[0])
            sweep = (a0 - a1) % (2 * math.pi) if clockwise else (a1 - a0) % (2 * math.pi)
            bulge = math.tan(sweep / 4)
            vertices.append((*p0, -bulge if clockwise else bulge))
    last = pieces[-1]
    vertices.append((*(last[2] if last[0] == "L" else last[4]), 0.0))
    return vertices


def write_points(name, points):
    with open(os.path.join(FOLDER, name + ".points"), "w", encoding="ascii") as out:
        for p in points:
            out.write(f"{p[0]!r} {p[1]!r}\n")


def polyline_length(points):
    return sum(math.hypot(points[i][0] - points[i - 1][0], points[i][1] - points[i - 1][1])
               for i in range(1, len(points)))


def ellipse_length(a, b, t0, t1, steps=200000):
    """The length of (a cos t, b sin t) from t0 to t1 by Simpson's rule."""
    h = (t1 - t0) / steps
    speed = lambda t: math.hypot(a * math.sin(t), b * math.cos(t))
    total = speed(t0) + speed(t1)
    for k in range(1, steps):
        total += (4 if k % 2 else 2) * speed(t0 + k * h)
    return total * h / 3


def jbends():
    profile = "L300 A600/90 L150"
    pieces = walk(profile)
    cases = {
        "jbend_plain": dict(),
        "jbend_turned": dict(degrees=37.0, dx=1234.5, dy=-567.8),
        "jbend_upside_down": dict(degrees=180.0, dx=-50.0, dy=80.0),
        "jbend_reversed": dict(degrees=-112.0, dx=5.0, dy=9.0),
    }
    for name, move in cases.items():
        doc = new()
        add_pieces(doc.modelspace(), pieces, reverse=name == "jbend_reversed", **move)
        save(doc, name)
        expect(name, "girth", girth(profile))
    # In a block inserted turned and mirrored, at twice its size.
    doc = new()
    block = doc.blocks.new("JBEND")
    add_pieces(block, walk("L150 A300/90 L75"), layer="0")
    doc.modelspace().add_blockref(
        "JBEND", (400, 300),
        dxfattribs={"layer": "CURVE", "xscale": -2, "yscale": 2, "rotation": 30})
    save(doc, "jbend_mirrored_block")
    expect("jbend_mirrored_block", "girth", girth(profile))
    # Nested blocks: a block of the block, each turned and scaled.
    doc = new()
    inner = doc.blocks.new("INNER")
    add_pieces(inner, walk("L60 A120/90 L30"), layer="0")
    outer = doc.blocks.new("OUTER")
    outer.add_blockref("INNER", (10, 20), dxfattribs={"xscale": 2.5, "yscale": 2.5,
                                                      "rotation": 45})
    doc.modelspace().add_blockref("OUTER", (-700, 100), dxfattribs={
        "layer": "CURVE", "xscale": 2, "yscale": 2, "rotation": -60})
    save(doc, "jbend_nested_blocks")
    expect("jbend_nested_blocks", "girth", girth(profile))
    # In inches, and with no units stated.
    doc = new(units=1)
    add_pieces(doc.modelspace(), pieces, scale=1 / 25.4, degrees=10)
    save(doc, "jbend_inches")
    expect("jbend_inches", "girth", girth(profile))
    doc = new(version="R12", units=None)
    add_pieces(doc.modelspace(), pieces)
    save(doc, "jbend_no_units")
    expect("jbend_no_units", "girth", girth(profile))
    doc = new(units=7)
    add_pieces(doc.modelspace(), pieces)
    save(doc, "jbend_kilometres")


def arches():
    profile = "A1500/20 A800/40 A1500/20"
    pieces = walk(profile, x=-1000.0, heading=math.radians(40))
    doc = new()
    doc.modelspace().add_lwpolyline(bulged_vertices(pieces), format="xyb",
                                    dxfattribs={"layer": "ARCH"})
    save(doc, "three_centre_lwpolyline")
    expect("three_centre_lwpolyline", "girth", girth(profile))
    doc = new(version="R12")
    poly = doc.modelspace().add_polyline2d(
        [v[:2] for v in bulged_vertices(pieces)], dxfattribs={"layer": "ARCH"})
    for vertex, v in zip(poly.vertices, bulged_vertices(pieces)):
        vertex.dxf.bulge = v[2]
    save(doc, "three_centre_polyline")
    expect("three_centre_polyline", "girth", girth(profile))
    # Mirrored by its extrusion: an LWPOLYLINE seen from below.
    doc = new()
    verts = [(-x, y, -b) for x, y, b in bulged_vertices(pieces)]
    doc.modelspace().add_lwpolyline(verts, format="xyb",
                                    dxfattribs={"layer": "ARCH", "extrusion": (0, 0, -1)})
    save(doc, "three_centre_extruded")
    expect("three_centre_extruded", "girth", girth(profile))
    # An S-curve: drawn from its left end, and upside down.
    s_curve = "L200 A1000/30 A-1000/30 L200"
    for name, move in {"s_curve": dict(), "s_curve_upside_down": dict(flip=True)}.items():
        doc = new()
        add_pieces(doc.modelspace(), walk(s_curve), **move)
        save(doc, name)
        expect(name, "girth", girth(s_curve))


def smooth_curves():
    a, b = 1000.0, 600.0
    half = ellipse_length(a, b, 0.0, math.pi)
    # SPLINE by fit points along the half-ellipse, with its end tangents.
    fit = [(a * math.cos(t), b * math.sin(t), 0.0)
           for t in (math.pi * (1 - k / 16) for k in range(17))]
    doc = new()
    spline = doc.modelspace().add_spline(fit, dxfattribs={"layer": "CURVE"})
    spline.dxf.start_tangent = (0, 1, 0)
    spline.dxf.end_tangent = (0, -1, 0)
    save(doc, "spline_fit_points")
    curve = fit_points_to_cad_cv(fit, tangents=[(0, 1, 0), (0, -1, 0)])
    points = list(curve.approximate(20000))
    write_points("spline_fit_points", points)
    expect("spline_fit_points", "length", polyline_length(points))
    # SPLINE by control points: the rational quadratic that is the
    # half-ellipse exactly.
    w = math.sqrt(0.5)
    doc = new()
    spline = doc.modelspace().add_rational_spline(
        [(a, 0), (a, b), (0, b), (-a, b), (-a, 0)], [1, w, 1, w, 1], degree=2,
        knots=[0, 0, 0, 0.5, 0.5, 1, 1, 1], dxfattribs={"layer": "CURVE"})
    save(doc, "spline_control_points")
    write_points("spline_control_points", list(spline.construction_tool().approximate(20000)))
    expect("spline_control_points", "length", half)
    # A plain cubic by control points (an S), evaluated by ezdxf.
    control = [(0, 0), (300, 400), (600, -400), (900, 0), (1200, 300)]
    doc = new()
    s = doc.modelspace().add_open_spline(control, degree=3, dxfattribs={"layer": "CURVE"})
    save(doc, "spline_s")
    points = list(BSpline(control, order=4).approximate(20000))
    write_points("spline_s", points)
    expect("spline_s", "length", polyline_length(points))
    # ELLIPSE: the half of 2000 x 1200, and a turned quarter of another.
    doc = new()
    doc.modelspace().add_ellipse((0, 0), (a, 0), b / a, 0, math.pi, dxfattribs={"layer": "CURVE"})
    save(doc, "ellipse_half")
    expect("ellipse_half", "length", half)
    write_points("ellipse_half",
                 [(a * math.cos(t), b * math.sin(t)) for t in
                  (math.pi * k / 4000 for k in range(4001))])
    doc = new()
    c, s = math.cos(math.radians(25)), math.sin(math.radians(25))
    part = doc.modelspace().add_ellipse((50, 70), (800 * c, 800 * s), 0.4, 0.3, 1.9,
                                        dxfattribs={"layer": "CURVE"})
    save(doc, "ellipse_part")
    write_points("ellipse_part", list(part.vertices([0.3 + 1.6 * k / 4000 for k in range(4001)])))
    expect("ellipse_part", "length", ellipse_length(800, 320, 0.3, 1.9))
    # An ARC in a block stretched twice as wide: half an ellipse of 400 x 100.
    doc = new()
    block = doc.blocks.new("ROUND")
    block.add_arc((0, 0), 100, 0, 180)
    doc.modelspace().add_blockref("ROUND", (0, 0), dxfattribs={"xscale": 2, "yscale": 1})
    save(doc, "arc_stretched")
    write_points("arc_stretched", [(200 * math.cos(t), 100 * math.sin(t)) for t in
                                   (math.pi * k / 4000 for k in range(4001))])
    expect("arc_stretched", "length", ellipse_length(200, 100, 0.0, math.pi))


def many_knot_splines():
    """Splines of many knot spans, their points and lengths by ezdxf: a cubic
    of 2,000 control points on an arch (its fit sampled by length and turning,
    not by span), a rational quintic and a non-rational spline of degree 11."""
    def arch(n, span, rise):
        return [(span * k / (n - 1), rise * math.sin(math.pi * k / (n - 1))) for k in range(n)]

    def uniform(n, degree):
        inner = n - degree
        return [0.0] * (degree + 1) + [k / inner for k in range(1, inner)] + [1.0] * (degree + 1)

    def add(name, control, degree, weights=None):
        doc = new()
        knots = uniform(len(control), degree)
        if weights:
            spline = doc.modelspace().add_rational_spline(
                control, weights, degree=degree, knots=knots, dxfattribs={"layer": "CURVE"})
        else:
            spline = doc.modelspace().add_open_spline(
                control, degree=degree, knots=knots, dxfattribs={"layer": "CURVE"})
        save(doc, name)
        tool = spline.construction_tool()
        write_points(name, list(tool.approximate(20000)))
        expect(name, "length", polyline_length(list(tool.approximate(100000))))

    add("spline_many_knots", arch(2000, 3000.0, 600.0), 3)
    add("spline_rational_quintic", arch(30, 2000.0, 500.0), 5,
        [1.0 + 0.5 * math.sin(k) ** 2 for k in range(30)])
    add("spline_degree_eleven", arch(24, 1800.0, 400.0), 11)


def title_block():
    """A customer's sheet: the curve on its own layer, a frame, a title block
    inserted from a block with texts, dimensions, a hatch, a text."""
    doc = new()
    msp = doc.modelspace()
    for name in ("CURVE", "FRAME", "TITLE", "DIMS", "HATCH"):
        doc.layers.add(name)
    profile = "L300 A600/90 L150"
    add_pieces(msp, walk(profile), layer="CURVE", dx=200, dy=300)
    msp.add_lwpolyline([(0, 0), (4200, 0), (4200, 2970), (0, 2970)], close=True,
                       dxfattribs={"layer": "FRAME"})
    title = doc.blocks.new("TITLEBLOCK")
    for y in (0, 100, 200, 300):
        title.add_line((0, y), (1800, y))
    for x in (0, 600, 1800):
        title.add_line((x, 0), (x, 300))
    title.add_text("客户 / customer: 玻璃厂", dxfattribs={"insert": (20, 220), "height": 40})
    title.add_text("W1-017", dxfattribs={"insert": (620, 120), "height": 40})
    msp.add_blockref("TITLEBLOCK", (2400, 0), dxfattribs={"layer": "TITLE"})
    msp.add_text("R600", dxfattribs={"insert": (800, 900), "height": 50, "layer": "DIMS"})
    msp.add_mtext("弯钢化玻璃 / bent tempered glass", dxfattribs={"layer": "DIMS"})
    msp.add_linear_dim(base=(200, 200), p1=(200, 300), p2=(500, 300),
                       dxfattribs={"layer": "DIMS"}).render()
    msp.add_linear_dim(base=(1300, 300), p1=(1100, 900), p2=(1100, 1050), angle=90,
                       dxfattribs={"layer": "DIMS"}).render()
    hatch = msp.add_hatch(dxfattribs={"layer": "HATCH"})
    hatch.paths.add_polyline_path([(3000, 2000), (3500, 2000), (3500, 2500)], is_closed=True)
    msp.add_point((10, 10))
    save(doc, "title_block")
    expect("title_block", "girth", girth(profile))


def chinese_layers():
    """The J-bend on the layer 玻璃 beside a frame on 框, as CAD versions save
    them: R2000 in code page 936 (GBK bytes), R2004 in code page 1252 (the
    names as \\U+ escapes), R2010 in UTF-8."""
    for name, version, encoding in (("layers_gbk", "R2000", "gbk"),
                                    ("layers_escaped", "R2004", "cp1252"),
                                    ("layers_utf8", "R2010", None)):
        doc = new(version)
        if encoding:
            doc.encoding = encoding
        for layer in ("玻璃", "框"):
            doc.layers.add(layer)
        msp = doc.modelspace()
        add_pieces(msp, walk("L300 A600/90 L150"), layer="玻璃", dx=200, dy=300)
        msp.add_lwpolyline([(0, 0), (2000, 0), (2000, 1500), (0, 1500)], close=True,
                           dxfattribs={"layer": "框"})
        save(doc, name)


def refused():
    doc = new()
    msp = doc.modelspace()
    msp.add_line((0, 0), (100, 0))
    msp.add_line((100, 0), (100, 100))
    save(doc, "corner")
    doc = new()
    doc.modelspace().add_circle((10, 20), 500)
    save(doc, "circle")
    open(os.path.join(FOLDER, "empty.dxf"), "wb").close()
    with open(os.path.join(FOLDER, "drawing.dwg"), "wb") as out:
        out.write(b"AC1032" + bytes(range(256)) * 4)
    doc = new()
    add_pieces(doc.modelspace(), walk("L300 A600/90 L150"))
    doc.saveas(os.path.join(FOLDER, "binary.dxf"), fmt="bin")
    doc = new()
    loop = doc.blocks.new("LOOP")
    loop.add_line((0, 0), (10, 0))
    loop.add_blockref("LOOP", (10, 0))
    doc.modelspace().add_blockref("LOOP", (0, 0))
    save(doc, "self_insert")
    doc = new()
    for k in range(20):
        block = doc.blocks.new(f"B{k}")
        block.add_line((0, 0), (1, 0))
        if k + 1 < 20:
            block.add_blockref(f"B{k + 1}", (1, 0))
    doc.modelspace().add_blockref("B0", (0, 0))
    save(doc, "nested_too_deep")


def main():
    os.makedirs(FOLDER, exist_ok=True)
    jbends()
    arches()
    smooth_curves()
    many_knot_splines()
    title_block()
    chinese_layers()
    refused()
    with open(os.path.join(FOLDER, "expected.txt"), "w", encoding="ascii") as out:
        out.write("\n".join(EXPECTED) + "\n")


if __name__ == "__main__":
    main()
