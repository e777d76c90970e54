#!/usr/bin/python3
"""Fails when a source file includes a layer above its own, or another
library's private helpers (a *_detail.h header of another folder).

Layers, lowest first: common; xlsx and xlsx/writer (workbooks read and
written); calc and notice; profile; dxf and sheet; inspect, furnace and
drawing; drawing/pdf; inspect/pdf; book (the order book); then the two front
ends, cli and app, side by side: neither includes the other. A library's tests
(tests/<folder>/) and the benchmarks may use that library's details.
    tools/check_includes.py [source root]
"""
import pathlib
import re
import sys

# What each library may include besides itself.
ALLOWED = {
    "common": set(),
    "xlsx": {"common"},
    "xlsx/writer": {"common"},
    "calc": {"common"},
    "notice": {"common"},
    "profile": {"common", "calc"},
    "dxf": {"common", "calc", "profile"},
    "sheet": {"common", "calc", "profile"},
    "inspect": {"common", "calc", "profile", "sheet"},
    "furnace": {"common", "calc", "profile", "sheet"},
    "drawing": {"common", "calc", "profile", "sheet"},
    "drawing/pdf": {"common", "calc", "profile", "sheet", "drawing"},
    "inspect/pdf": {"common", "calc", "profile", "sheet", "inspect", "drawing", "drawing/pdf"},
    "book": {"common", "xlsx", "xlsx/writer", "calc", "profile", "dxf", "sheet", "inspect",
             "drawing"},
    "cli": {"common", "xlsx", "xlsx/writer", "calc", "profile", "dxf", "sheet", "inspect",
            "furnace", "drawing", "drawing/pdf", "inspect/pdf", "book"},
    "app": {"common", "xlsx", "xlsx/writer", "calc", "notice", "profile", "dxf", "sheet",
            "inspect", "furnace", "drawing", "drawing/pdf", "inspect/pdf", "book"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def library_of(path):
    """The library a project header or source belongs to, or None."""
    parts = pathlib.PurePosixPath(path).parts
    if len(parts) < 2:
        return None
    if parts[0] in ("drawing", "inspect") and parts[1] == "pdf":
        return parts[0] + "/pdf"
    if parts[0] == "xlsx" and parts[1] == "writer":
        return "xlsx/writer"
    return parts[0] if parts[0] in ALLOWED else None


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    faults = []
    for source in sorted(root.rglob("*")):
        if source.suffix not in {".h", ".cpp", ".in"} or "build" in source.parts[len(root.parts):][0]:
            continue
        rel = source.relative_to(root).as_posix()
        top = rel.split("/")[0]
        if top in {"tests", "bench"}:
            # tests/<folder>/ is that folder's own; bench/ may see calc's details.
            owner = library_of(rel.split("/", 1)[1]) if top == "tests" else "calc"
            own_tests = True
        else:
            owner = library_of(rel)
            own_tests = False
        if owner is None and top not in {"tests", "bench"}:
            continue
        for line_no, included in enumerate_includes(source):
            lib = library_of(included)
            if lib is None:
                continue
            if included.endswith("_detail.h") and lib != owner:
                faults.append(f"{rel}:{line_no}: includes {included}, a private helper of {lib}/")
            elif not own_tests and owner and lib != owner and lib not in ALLOWED[owner]:
                faults.append(f"{rel}:{line_no}: includes {included}, a layer above {owner}/")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


def enumerate_includes(source):
    text = source.read_text(encoding="utf-8", errors="replace")
    for match in INCLUDE.finditer(text):
        yield text.count("\n", 0, match.start()) + 1, match.group(1)


if __name__ == "__main__":
    sys.exit(main())
