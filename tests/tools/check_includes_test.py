#!/usr/bin/python3
"""tools/check_includes.py on small trees: each case one source file and what
the check says of it (nothing, or the fault's line)."""
import pathlib
import subprocess
import sys
import tempfile

CHECK = pathlib.Path(__file__).resolve().parents[2] / "tools" / "check_includes.py"

# name, the file, what it includes, the fault printed ("" for none).
CASES = [
    ("AppIncludesCli", "app/panel.cpp", "cli/exit_status.h",
     "app/panel.cpp:1: includes cli/exit_status.h, a layer above app/"),
    ("CliIncludesApp", "cli/main.cpp", "app/form1.h",
     "cli/main.cpp:1: includes app/form1.h, a layer above cli/"),
    ("InspectIncludesCli", "inspect/inspect_pane.cpp", "cli/check_report.h",
     "inspect/inspect_pane.cpp:1: includes cli/check_report.h, a layer above inspect/"),
    ("AnotherLibrarysDetail", "cli/sheet_command.cpp", "sheet/pane_sheet_detail.h",
     "cli/sheet_command.cpp:1: includes sheet/pane_sheet_detail.h, a private helper of sheet/"),
    ("AppIncludesInspect", "app/inspection_panel.cpp", "inspect/inspect_pane.h", ""),
    ("InspectIncludesSheet", "inspect/inspect_pane.cpp", "sheet/pane_sheet.h", ""),
    ("OwnTestsSeeTheirDetails", "tests/sheet/x_test.cpp", "sheet/pane_sheet_detail.h", ""),
]


def main():
    failures = 0
    for name, source, included, fault in CASES:
        with tempfile.TemporaryDirectory() as root:
            path = pathlib.Path(root) / source
            path.parent.mkdir(parents=True)
            path.write_text(f'#include "{included}"\n', encoding="utf-8")
            run = subprocess.run([sys.executable, str(CHECK), root], capture_output=True,
                                 text=True, check=False)
            want = (fault + "\n") if fault else ""
            if run.stdout != want or run.returncode != (1 if fault else 0):
                print(f"{name}: status {run.returncode}, printed {run.stdout!r}; "
                      f"wanted {want!r}")
                failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
