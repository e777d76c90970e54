"""Reads a DXF template with ezdxf and prints, one per line: "version V",
"insunits N", "layer NAME" for every layer, then every entity of the model
space: "ARC layer cx cy r start end", "LINE layer x1 y1 x2 y2",
"TEXT layer height text" (\\U+XXXX decoded), "POLYLINE layer x y bulge ..."
for each vertex."""
import sys

import ezdxf
from ezdxf.lldxf.encoding import decode_dxf_unicode

doc = ezdxf.readfile(sys.argv[1])
print("version", doc.dxfversion)
print("insunits", doc.header.get("$INSUNITS", 0))
for layer in doc.layers:
    print("layer", layer.dxf.name)
for e in doc.modelspace():
    kind = e.dxftype()
    if kind == "ARC":
        c = e.dxf.center
        print("ARC", e.dxf.layer, c.x, c.y, e.dxf.radius, e.dxf.start_angle, e.dxf.end_angle)
    elif kind == "LINE":
        a, b = e.dxf.start, e.dxf.end
        print("LINE", e.dxf.layer, a.x, a.y, b.x, b.y)
    elif kind == "POLYLINE":
        numbers = []
        for v in e.vertices:
            numbers += [v.dxf.location.x, v.dxf.location.y, v.dxf.bulge]
        print("POLYLINE", e.dxf.layer, *numbers)
    elif kind == "TEXT":
        print("TEXT", e.dxf.layer, e.dxf.height, decode_dxf_unicode(e.dxf.text))
    else:
        print(kind, e.dxf.layer)
