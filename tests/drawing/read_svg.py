"""Reads an SVG template with Python's own XML parser and prints, one per line:
size WIDTH HEIGHT VIEWBOX, then for every path and line of the drawing its
class and numbers ("path ARC M x y A rx ry rot large sweep x y ...",
"line CHORD x1 y1 x2 y2"), then "text" and the content of every text."""
import sys
import xml.etree.ElementTree as ET

NS = "{http://www.w3.org/2000/svg}"
root = ET.parse(sys.argv[1]).getroot()
assert root.tag == NS + "svg", root.tag
print("size", root.get("width"), root.get("height"), root.get("viewBox").replace(" ", ","))
for e in root.iter():
    if e.tag == NS + "path":
        print("path", e.get("class"), e.get("d"))
    elif e.tag == NS + "line":
        print("line", e.get("class"), e.get("x1"), e.get("y1"), e.get("x2"), e.get("y2"))
    elif e.tag == NS + "text":
        print("text", e.text)
