#!/usr/bin/python3
"""same_cell_values.py [--names] LABEL=FOLDER LABEL=FOLDER ...

Compares the workbooks of the first folder with those of the same name in the others: sheet names in order, and
every cell's value (a formula's cached result), read with readers independent of the office. Prints one line per
workbook that differs or is missing, and ends with "identical" (exit status 0) or "DIFFERENT" (exit status 1).
With --names it prints only the file names of the workbooks that differ, one a line, and exits with status 0.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fidelity_readers import Unreadable, read_workbook  # noqa: E402


def cell_values(path):
    snapshot = read_workbook(path)
    return [(sheet.name, sheet.cells) for sheet in snapshot.sheets]


def first_difference(reference, other):
    if [name for name, _ in reference] != [name for name, _ in other]:
        return "sheets %s against %s" % ([n for n, _ in reference], [n for n, _ in other])
    for (name, cells), (_, other_cells) in zip(reference, other):
        for key in sorted(set(cells) | set(other_cells)):
            if cells.get(key) != other_cells.get(key):
                return "sheet %s row %d column %d: %r against %r" % (
                    name, key[0] + 1, key[1] + 1, cells.get(key), other_cells.get(key))
    return None


def main(arguments):
    names_only = arguments[:1] == ["--names"]
    if names_only:
        arguments = arguments[1:]
    folders = [argument.split("=", 1) for argument in arguments]
    if len(folders) < 2 or any(len(pair) != 2 for pair in folders):
        print(__doc__.strip().splitlines()[0], file=sys.stderr)
        return 2
    (reference_label, reference_folder), others = folders[0], folders[1:]
    names = sorted(os.listdir(reference_folder))
    differing = 0
    for name in names:
        try:
            reference = cell_values(os.path.join(reference_folder, name))
        except Unreadable as e:
            print(name if names_only else "%s: unreadable in %s: %s" % (name, reference_label, e))
            differing += 1
            continue
        for label, folder in others:
            path = os.path.join(folder, name)
            if not os.path.exists(path):
                difference = "missing"
            else:
                try:
                    difference = first_difference(reference, cell_values(path))
                except Unreadable as e:
                    difference = "unreadable: %s" % e
            if difference:
                print(name if names_only else "%s: %s against %s: %s" % (name, label, reference_label, difference))
                differing += 1
                if names_only:
                    break
    if names_only:
        return 0
    if differing or not names:
        print("DIFFERENT" if names else "DIFFERENT: no results")
        return 1
    print("identical")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
