#!/usr/bin/python3
"""Checks that the components table names everything a Windows program links:
reads the linker's map of each program (the archives it took members from and
the objects it loaded) and finds each file's row: the project's own files are
bentcalc's; a file under a row's root (the Qt or libqrencode prefix, or a
bundled library's own file, the longest root first) is that row's; any other
file belongs to the Debian package that installed it (dpkg -S), whose source
package must be a row's. Also fails on a row (not bundled in another) that no
file of the programs comes from.
    check_linked.py COMPONENTS_TSV SOURCE_DIR BUILD_DIR MAP...
"""
import collections
import os
import pathlib
import re
import subprocess
import sys


def linked_files(map_path):
    """The archives that gave members and the objects loaded, as the map lists them."""
    files = set()
    section = None
    for line in map_path.read_text(encoding="utf-8", errors="replace").splitlines():
        if line.startswith("Archive member included to satisfy reference by file"):
            section = "archives"
            continue
        if line.startswith(("Discarded input sections", "Memory Configuration",
                            "Allocating common symbols")):
            section = None
        if line.startswith("Linker script and memory map"):
            section = "load"
            continue
        if section == "archives" and line and not line[0].isspace():
            match = re.match(r"^(.*\.a)\(", line)
            if match:
                files.add(match.group(1))
        elif section == "load" and line.startswith("LOAD "):
            path = line[5:].strip()
            if not path.endswith(".a"):
                files.add(path)
    return files


def debian_sources(paths):
    """The Debian source package of each file dpkg knows."""
    owners = {}
    candidates = {}
    for path in paths:
        for form in {os.path.normpath(path), os.path.realpath(path)}:
            candidates[form] = path
    result = subprocess.run(["dpkg", "-S", *sorted(candidates)], capture_output=True, text=True)
    for line in result.stdout.splitlines():
        packages, _, file = line.partition(": ")
        if file in candidates:
            owners[candidates[file]] = packages.split(",")[0].strip().split(":")[0]
    sources = {}
    for package in set(owners.values()):
        out = subprocess.run(["dpkg-query", "-W", "-f=${source:Package}", package],
                             capture_output=True, text=True, check=True).stdout.strip()
        sources[package] = out or package
    return {path: sources[package] for path, package in owners.items()}


def main():
    table, source_dir, build_dir = map(pathlib.Path, sys.argv[1:4])
    maps = [pathlib.Path(p) for p in sys.argv[4:]]
    rows = [line.split("\t") for line in table.read_text(encoding="utf-8").splitlines() if line]
    roots = sorted(((row[6], row[0]) for row in rows if row[6]), key=lambda r: -len(r[0]))
    by_source = {row[4].split()[0]: row[0] for row in rows if row[4]}
    own = (str(source_dir.resolve()) + "/", str(build_dir.resolve()) + "/")
    faults = []
    files = set()
    for map_path in maps:
        if not map_path.is_file():
            faults.append(f"{map_path}: no linker map (is the program built?)")
            continue
        files |= linked_files(map_path)
    assignment = {}
    rest = []
    for path in sorted(files):
        full = os.path.normpath(path)
        if not os.path.isabs(full) or full.startswith(own):
            assignment[path] = "bentcalc"
            continue
        row = next((name for root, name in roots
                    if full == os.path.normpath(root)
                    or full.startswith(os.path.normpath(root) + "/")), None)
        if row:
            assignment[path] = row
        else:
            rest.append(path)
    owned = debian_sources(rest)
    for path in rest:
        source = owned.get(path)
        if source is None:
            faults.append(f"{path}: linked, but under no row's root and from no Debian package")
        elif source not in by_source:
            faults.append(f"{path}: linked from Debian's {source}, which no row names")
        else:
            assignment[path] = by_source[source]
    counts = collections.Counter(assignment.values())
    for row in rows:
        if not row[1] and row[0] not in counts:
            faults.append(f"the table names {row[0]}, which no linked file comes from")
    for name, count in sorted(counts.items()):
        print(f"check_linked.py: {name}: {count} linked files")
    for fault in faults:
        print(f"check_linked.py: {fault}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
