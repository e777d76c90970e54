#!/usr/bin/python3
"""Drawings written by other programs, and ezdxf's length of their curves.

Writes into FOLDER the drawings that pstoedit (polylines and splines) and
Inkscape (its R12 and R14 writers) make of one arc with a leg, drawn in
PostScript and in SVG, and then FOLDER/lengths.txt: for those and for every
drawing of librecad-data's library, a line "LENGTH PATH", the summed length in
millimetres of the model space's lines, arcs, circles, polylines, ellipses and
splines (block references expanded) as ezdxf measures them; drawings ezdxf
cannot read are left out.

  corpus_lengths.py FOLDER
"""
import glob
import math
import os
import shutil
import subprocess
import sys

import ezdxf
from ezdxf import units as ezunits

LIBRECAD = "/usr/share/librecad/library"

POSTSCRIPT = """%!PS
newpath 100 100 moveto 300 100 lineto 300 300 200 270 360 arc stroke
showpage
"""

SVG = """<svg xmlns="http://www.w3.org/2000/svg" width="600mm" height="600mm" viewBox="0 0 600 600">
<path d="M 50 300 L 100 300 A 200 200 0 0 1 500 300" fill="none" stroke="black"/>
</svg>
"""


def made(folder):
    """The other programs' drawings, each as they write it."""
    ps = os.path.join(folder, "arc.ps")
    svg = os.path.join(folder, "arc.svg")
    with open(ps, "w") as f:
        f.write(POSTSCRIPT)
    with open(svg, "w") as f:
        f.write(SVG)
    out = []
    env = dict(os.environ, HOME=folder, PATH="/usr/bin:/bin")
    for fmt in ("dxf", "dxf_s"):
        path = os.path.join(folder, "pstoedit_%s.dxf" % fmt)
        subprocess.run(["pstoedit", "-q", "-f", fmt, ps, path], check=True, env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        out.append(path)
    if shutil.which("inkscape", path="/usr/bin"):
        for name, extension in (("r12", None), ("r14", "org.ekips.output.dxf_outlines")):
            path = os.path.join(folder, "inkscape_%s.dxf" % name)
            command = ["/usr/bin/inkscape", svg, "--export-type=dxf", "--export-filename=" + path]
            if extension:
                command.append("--export-extension=" + extension)
            subprocess.run(command, check=True, env=env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=300)
            out.append(path)
    return out


def flat(entity):
    z = entity.dxf.get("extrusion", (0, 0, 1))
    return abs(abs(z[2]) - math.hypot(*z)) <= 1e-9 * math.hypot(*z)


def length(entity, depth=0):
    kind = entity.dxftype()
    if kind == "INSERT":
        if depth > 16:
            return 0.0
        total = 0.0
        try:
            parts = list(entity.virtual_entities())
        except Exception:
            return 0.0
        for part in parts:
            total += length(part, depth + 1)
        return total
    if kind in ("LWPOLYLINE", "POLYLINE"):
        if kind == "POLYLINE" and (entity.is_polygon_mesh or entity.is_poly_face_mesh):
            return 0.0
        if not flat(entity):
            return 0.0
        return sum(length(part, depth) for part in entity.virtual_entities())
    if kind == "LINE":
        s, e = entity.dxf.start, entity.dxf.end
        if abs(s.z - e.z) > 1e-6:
            return 0.0
        return math.hypot(e.x - s.x, e.y - s.y)
    if kind == "ARC":
        if not flat(entity):
            return 0.0
        sweep = (entity.dxf.end_angle - entity.dxf.start_angle) % 360
        if sweep <= 0:
            sweep += 360
        return entity.dxf.radius * math.radians(sweep)
    if kind == "CIRCLE":
        return 2 * math.pi * entity.dxf.radius if flat(entity) else 0.0
    if kind in ("ELLIPSE", "SPLINE"):
        if kind == "ELLIPSE" and not flat(entity):
            return 0.0
        points = list(entity.flattening(1e-7))
        zs = [p.z for p in points]
        if zs and max(zs) - min(zs) > 1e-6:
            return 0.0
        return sum(math.hypot(b.x - a.x, b.y - a.y) for a, b in zip(points, points[1:]))
    return 0.0


def total(path):
    doc = ezdxf.readfile(path)
    code = doc.header.get("$INSUNITS", 0)
    scale = 1.0 if code in (0, None) else ezunits.conversion_factor(code, ezunits.MM)
    return scale * sum(length(e) for e in doc.modelspace())


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    drawings = made(folder) + sorted(glob.glob(os.path.join(LIBRECAD, "**", "*.dxf"), recursive=True))
    with open(os.path.join(folder, "lengths.tmp"), "w") as out:
        for path in drawings:
            try:
                value = total(path)
            except Exception:
                continue
            out.write("%.9f %s\n" % (value, path))
    os.replace(os.path.join(folder, "lengths.tmp"), os.path.join(folder, "lengths.txt"))


if __name__ == "__main__":
    main()
