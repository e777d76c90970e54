#!/usr/bin/python3
"""Checks the licences folder the build wrote against its components table:
every text a row names is there and is the text its name says; every licence
a row's expression names has its text (a GNU licence its own file, any other
licence the row's Debian copyright file declaring it); the README names each
component with its version, licence, Debian source and texts; bentcalc's
licence is the one its Debian package declares.
    check_folder.py FOLDER COMPONENTS_TSV DEBIAN_COPYRIGHT
"""
import pathlib
import re
import sys

# The first lines that identify the GNU texts of /usr/share/common-licenses.
GNU_TEXTS = {
    "GPL-2.txt": ("GNU GENERAL PUBLIC LICENSE", "Version 2, June 1991"),
    "GPL-3.txt": ("GNU GENERAL PUBLIC LICENSE", "Version 3, 29 June 2007"),
    "LGPL-2.1.txt": ("GNU LESSER GENERAL PUBLIC LICENSE", "Version 2.1, February 1999"),
    "LGPL-3.txt": ("GNU LESSER GENERAL PUBLIC LICENSE", "Version 3, 29 June 2007"),
}
# The texts an SPDX licence needs in full: LGPL-3 is written as permissions on
# GPL-3; MPL-2.0 (libxlsxwriter's tmpfileplus) asks for its own text.
FULL_TEXT_NEEDS = {
    "MPL-2.0": {"MPL-2.0.txt"},
    "LGPL-3.0": {"LGPL-3.txt", "GPL-3.txt"},
    "LGPL-2.1": {"LGPL-2.1.txt"},
    "GPL-3.0": {"GPL-3.txt"},
    "GPL-2.0": {"GPL-2.txt"},
}
# How Debian's copyright files name the other licences (their License: field),
# and the exceptions' texts they must hold.
DEBIAN_NAMES = {
    "MIT": ["Expat", "MIT"],
    "MIT-Modern-Variant": ["Harfbuzz"],
    "FTL": ["FTL"],
    "IJG": ["libjpeg"],
    "libpng-2.0": ["libpng"],
    "Zlib": ["Zlib"],
    "BSD-3-Clause": ["BSD-3-clause"],
    "BSD-2-Clause": ["BSD-2-clause"],
    "ZPL-2.1": ["ZPL-2.1"],
    "LicenseRef-public-domain": ["public-domain", "PD"],
}
EXCEPTIONS = {"GCC-exception-3.1": "GCC RUNTIME LIBRARY EXCEPTION"}

faults = []


def fault(text):
    faults.append(text)


def licences_of(expression):
    """The alternatives of an SPDX expression, each a list of (licence, exception)."""
    alternatives = []
    for alternative in re.split(r"\s+OR\s+", expression):
        terms = []
        for term in re.split(r"\s+AND\s+", alternative.strip("() ")):
            licence, _, exception = term.partition(" WITH ")
            terms.append((licence.strip(), exception.strip()))
        alternatives.append(terms)
    return alternatives


def satisfied(licence, exception, texts, folder):
    """Why the row's texts do not cover the licence, or None when they do."""
    base = re.sub(r"-(only|or-later)$", "", licence)
    copyrights = [t for t in texts if t.endswith(".copyright.txt")]
    if base in FULL_TEXT_NEEDS:
        missing = FULL_TEXT_NEEDS[base] - set(texts)
        if missing:
            return f"{licence} needs {', '.join(sorted(missing))}"
    elif licence == "MIT" and "bentcalc-LICENSE.txt" in texts:
        pass
    elif licence in DEBIAN_NAMES:
        names = DEBIAN_NAMES[licence]
        found = any(
            re.search(r"(?im)^License: .*\b(" + "|".join(map(re.escape, names)) + r")\b",
                      (folder / c).read_text(encoding="utf-8", errors="replace"))
            for c in copyrights)
        if not found:
            return f"{licence}: no copyright file of the row declares it ({' or '.join(names)})"
    else:
        return f"{licence}: not a licence this check knows"
    if exception:
        needle = EXCEPTIONS.get(exception)
        if needle is None:
            return f"{exception}: not an exception this check knows"
        if not any(needle in (folder / c).read_text(encoding="utf-8", errors="replace").upper()
                   for c in copyrights):
            return f"{exception}: its text is in none of the row's copyright files"
    return None


def main():
    folder, table, debian_copyright = map(pathlib.Path, sys.argv[1:4])
    rows = [line.split("\t") for line in table.read_text(encoding="utf-8").splitlines() if line]
    readme_bytes = (folder / "README.txt").read_bytes()
    if not readme_bytes.startswith(b"\xef\xbb\xbf"):
        fault("README.txt has no UTF-8 byte order mark")
    if b"\n" in readme_bytes.replace(b"\r\n", b""):
        fault("README.txt has a line that does not end in CR LF")
    readme = readme_bytes.decode("utf-8-sig").replace("\r\n", "\n")
    named = {"README.txt"}
    if not rows or rows[0][0] != "bentcalc":
        fault("the table does not start with bentcalc")
    for row in rows:
        if len(row) != 8:
            fault(f"a row has {len(row)} fields, not 8: {row}")
            continue
        name, part_of, version, licence, source, texts, _root, _built = row
        texts = texts.split()
        named.update(texts)
        for text in texts:
            path = folder / text
            if not path.is_file() or path.stat().st_size == 0:
                fault(f"{name}: {text} is missing or empty")
                continue
            if text in GNU_TEXTS:
                head = [l.strip() for l in path.read_text(encoding="utf-8").splitlines()[:4]]
                if not all(line in head for line in GNU_TEXTS[text]):
                    fault(f"{name}: {text} is not the text its name says: {head}")
            elif text.endswith(".copyright.txt"):
                if not re.search(r"^(Format|Upstream-Name|Files):|Copyright", path.read_text(
                        encoding="utf-8", errors="replace"), re.M):
                    fault(f"{name}: {text} is no Debian copyright file")
        reasons = []
        for alternative in licences_of(licence):
            why = [satisfied(l, e, texts, folder) for l, e in alternative]
            why = [w for w in why if w]
            if not why:
                reasons = []
                break
            reasons.extend(why)
        for why in reasons:
            fault(f"{name}: {why}")
        title = f"{name} {version}"
        ending = r"\n" if not part_of else re.escape(f" ({part_of} ")
        block = re.search(r"^" + re.escape(title) + ending + r".*?\n\n", readme, re.S | re.M)
        if not block:
            fault(f"the README does not name {title}" + (f" of {part_of}" if part_of else ""))
            continue
        for value in [licence, source] + texts:
            if value and value not in block.group(0):
                fault(f"the README's entry of {name} lacks {value}")
    extra = {p.name for p in folder.iterdir()} - named
    if extra:
        fault(f"files no row names: {', '.join(sorted(extra))}")
    # bentcalc's licence is the Expat text of its Debian copyright file.
    declared = debian_copyright.read_text(encoding="utf-8")
    body = re.search(r"^License: Expat\n((?: .*\n?)+)", declared[declared.index("\n\nLicense:"):]
                     if "\n\nLicense:" in declared else declared, re.M)
    if not body:
        fault(f"{debian_copyright} declares no Expat licence text")
    else:
        expected = "\n".join("" if l == " ." else l[1:] for l in body.group(1).rstrip("\n").split("\n"))
        shipped = (folder / "bentcalc-LICENSE.txt").read_text(encoding="utf-8")
        if expected not in shipped:
            fault("bentcalc-LICENSE.txt is not the Expat licence packaging/copyright declares")
    for f in faults:
        print(f"check_folder.py: {f}")
    if not faults:
        print(f"check_folder.py: {len(rows)} components, {len(named)} files in {folder}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
