#!/usr/bin/python3
"""Writes the seed corpus of the DXF reader's fuzz target: small drawings
written by ezdxf, cut down to the parts the reader reads (the header's
$ACADVER, $DWGCODEPAGE and $INSUNITS, the blocks, the entities) so that each
stays within the fuzz run's input length.

    make_seeds.py FOLDER
"""
import math
import os
import sys
import tempfile

import ezdxf
from ezdxf.addons import r12writer

FOLDER = sys.argv[1]
MAX_BYTES = 4096
KEPT_HEADER = {b"$ACADVER", b"$DWGCODEPAGE", b"$INSUNITS"}
# Handles, owners and reactors: nothing the reader reads, and the bulk of a
# small drawing.
DROPPED_CODES = {b"5", b"105", b"330", b"360", b"102"}


def pairs(data):
    lines = data.split(b"\n")
    if lines and lines[-1] == b"":
        lines.pop()
    lines = [line.rstrip(b"\r") for line in lines]
    return [(lines[i].strip(), lines[i + 1]) for i in range(0, len(lines) - 1, 2)]


def cut_down(data):
    """The sections the reader reads; in BLOCKS only the drawing's own blocks."""
    out = []
    section = None
    keep_block = True
    variable = None
    skip_reactors = False
    for code, value in pairs(data):
        if code == b"0" and value == b"SECTION":
            section = "?"
            continue
        if section == "?" and code == b"2":
            section = value.decode()
            if section in ("HEADER", "BLOCKS", "ENTITIES"):
                out += [(b"0", b"SECTION"), (b"2", value)]
            continue
        if code == b"0" and value == b"ENDSEC":
            if section in ("HEADER", "BLOCKS", "ENTITIES"):
                out.append((code, value))
            section = None
            continue
        if code == b"0" and value == b"EOF":
            out.append((code, value))
            continue
        if section == "HEADER":
            if code == b"9":
                variable = value
            if variable in KEPT_HEADER:
                out.append((code, value))
            continue
        if section == "BLOCKS":
            if code == b"0" and value == b"BLOCK":
                keep_block = True
            if code == b"2" and value.startswith(b"*"):
                keep_block = False
                while out and out[-1][0] != b"0":
                    out.pop()
                out.pop()
                continue
            if not keep_block:
                continue
        if section in ("BLOCKS", "ENTITIES"):
            # The groups 102 {ACAD_REACTORS ... } and what they hold.
            if code == b"102":
                skip_reactors = value.startswith(b"{")
                continue
            if skip_reactors or code in DROPPED_CODES:
                continue
            out.append((code, value))
    return b"".join(c + b"\n" + v + b"\n" for c, v in out)


def save(doc, name):
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "seed.dxf")
        doc.saveas(path)
        with open(path, "rb") as f:
            data = cut_down(f.read())
    write(name, data)


def write(name, data):
    if len(data) > MAX_BYTES:
        sys.exit(f"the seed {name} is {len(data)} bytes, more than {MAX_BYTES}")
    with open(os.path.join(FOLDER, name + ".dxf"), "wb") as f:
        f.write(data)


def new(version, units=4):
    doc = ezdxf.new(version)
    if units is not None:
        doc.header["$INSUNITS"] = units
    return doc


def main():
    os.makedirs(FOLDER, exist_ok=True)

    doc = new("R2010")
    msp = doc.modelspace()
    curve = {"layer": "CURVE"}
    msp.add_line((0, 300), (300, 300), dxfattribs=curve)
    msp.add_arc((300, -300), 600, 0, 90, dxfattribs=curve)
    msp.add_line((900, -300), (900, -450), dxfattribs=curve)
    msp.add_text("W1-017", dxfattribs={"layer": "TITLE"})
    save(doc, "lines_and_arcs")

    doc = new("R2000")
    msp = doc.modelspace()
    msp.add_lwpolyline([(0, 0, 0, 0, 0.4), (500, 0, 0, 0, -0.4), (1000, 0)], format="xyseb")
    msp.add_lwpolyline([(0, 0), (100, 0), (100, 100), (0, 100)], close=True,
                       dxfattribs={"layer": "FRAME"})
    msp.add_arc((0, 0), 250, 30, 150, dxfattribs={"extrusion": (0, 0, -1)})
    save(doc, "lwpolylines")

    doc = new("R12", units=None)
    msp = doc.modelspace()
    msp.add_polyline2d([(0, 0, 0, 0, 0.5), (200, 0, 0, 0, 0), (300, 100)], format="xyseb")
    msp.add_polyline3d([(0, 0, 0), (10, 0, 0), (20, 5, 0)])
    msp.add_circle((50, 50), 25)
    save(doc, "polylines_r12")

    doc = new("R2010")
    msp = doc.modelspace()
    msp.add_rational_spline([(0, 0), (100, 200), (300, 200), (400, 0)], [1, 0.8, 0.8, 1])
    msp.add_open_spline([(0, 0), (50, 80), (150, 80), (200, 0), (260, -40)], degree=2)
    save(doc, "splines_by_control_points")

    doc = new("R2010")
    spline = doc.modelspace().add_spline([(0, 0), (120, 90), (300, 120), (480, 90), (600, 0)])
    spline.dxf.start_tangent = (1, 1, 0)
    spline.dxf.end_tangent = (1, -1, 0)
    save(doc, "spline_by_fit_points")

    doc = new("R2010")
    msp = doc.modelspace()
    msp.add_ellipse((0, 0), major_axis=(400, 0), ratio=0.4, start_param=0, end_param=math.pi)
    msp.add_ellipse((0, 0), major_axis=(0, 300), ratio=0.5, start_param=0.3, end_param=2.2,
                    dxfattribs={"layer": "PART"})
    save(doc, "ellipses")

    doc = new("R2010")
    inner = doc.blocks.new("INNER", base_point=(10, 0))
    inner.add_arc((0, 0), 100, 0, 90)
    inner.add_line((100, 0), (100, -50), dxfattribs={"layer": "KEEP"})
    outer = doc.blocks.new("Outer")
    outer.add_blockref("INNER", (0, 0), dxfattribs={"xscale": -1, "rotation": 30})
    outer.add_text("in a block")
    msp = doc.modelspace()
    msp.add_blockref("OUTER", (1000, 0), dxfattribs={"layer": "CURVE", "xscale": 2, "yscale": 2})
    msp.add_blockref("inner", (0, 0), dxfattribs={
        "column_count": 3, "row_count": 2, "column_spacing": 300, "row_spacing": 200})
    msp.add_blockref("INNER", (0, 0)).add_attrib("TAG", "W1-017")
    msp.add_blockref("MISSING", (0, 0))
    save(doc, "blocks_and_inserts")

    # Layer names in the drawing's code page (R2000: bytes of ANSI_936, of
    # ANSI_1252), and as \U+ escapes where the code page has no such letter.
    for name, encoding, layers in (("layer_gbk", "gbk", ["玻璃", "框"]),
                                   ("layer_cp1252", "cp1252", ["Fenêtre"]),
                                   ("layer_escaped", "cp1252", ["玻璃"])):
        doc = new("R2000")
        doc.encoding = encoding
        for i, layer in enumerate(layers):
            doc.layers.add(layer)
            doc.modelspace().add_arc((0, 0), 1000 + i, 60, 120, dxfattribs={"layer": layer})
        save(doc, name)

    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "seed.dxf")
        with r12writer(path) as w:
            w.add_line((0, 0), (100, 0), layer="CURVE")
            w.add_arc((100, 100), 100, 270, 360, layer="CURVE")
            w.add_polyline_2d([(0, 0), (10, 10), (20, 0)], closed=True)
        with open(path, "rb") as f:
            write("r12writer", f.read())


main()
