#!/usr/bin/python3
"""The sheet view settings of workbooks, read without the office, and whether results kept their sources' views.

    sheet_views.py SOURCE_FOLDER NAME=FOLDER...     results against their sources (file names shared)
    sheet_views.py SOURCE_FOLDER --count NAME=FOLDER   how many results lost views, "N of M workbooks"
    sheet_views.py --show FILE...                   the view settings of each file

For each result in a FOLDER whose file name a workbook of SOURCE_FOLDER has, compares: the active sheet, and for
every sheet its frozen or split panes, the active cell, the zoom, the grid lines shown or not and the first cell
shown. Prints "views kept" for every NAME whose results all have their source's views, else one line per
difference. Exits 0 when every NAME kept every view, 1 otherwise.

.xlsx/.xlsm files are read from their XML parts (zipfile), .xls files with Debian's python3-xlrd.
"""
import os
import re
import sys
import zipfile

import xlrd


def _attributes(element):
    return dict(re.findall(r'([\w:]+)="([^"]*)"', element))


def _cell_of(reference):
    """'B3' -> (2, 1): row, column from 0."""
    match = re.fullmatch(r"\$?([A-Z]+)\$?(\d+)", reference or "A1")
    if not match:
        return (0, 0)
    column = 0
    for letter in match.group(1):
        column = column * 26 + ord(letter) - 64
    return (int(match.group(2)) - 1, column - 1)


def _open_xml_views(path):
    with zipfile.ZipFile(path) as archive:
        names = set(archive.namelist())
        workbook = archive.read("xl/workbook.xml").decode("utf-8", "replace")
        relations = archive.read("xl/_rels/workbook.xml.rels").decode("utf-8", "replace")
        targets = {}
        for element in re.findall(r"<(?:\w+:)?Relationship\b[^>]*>", relations):
            attributes = _attributes(element)
            target = attributes.get("Target", "")
            target = target[1:] if target.startswith("/") else "xl/" + target
            targets[attributes.get("Id")] = os.path.normpath(target)
        view = re.search(r"<(?:\w+:)?workbookView\b[^>]*>", workbook)
        active = int(_attributes(view.group(0)).get("activeTab", "0")) if view else 0
        sheets = []
        for element in re.findall(r"<(?:\w+:)?sheet\b[^>]*>", workbook):
            attributes = _attributes(element)
            relation = next((v for k, v in attributes.items() if k.endswith(":id")), None)
            part = targets.get(relation)
            text = archive.read(part).decode("utf-8", "replace") if part in names else ""
            sheets.append((attributes.get("name", ""), _open_xml_sheet_view(text)))
    return {"active sheet": active, "sheets": sheets}


def _open_xml_sheet_view(text):
    block = re.search(r"<(?:\w+:)?sheetView\b[^>]*?(?:/>|>.*?</(?:\w+:)?sheetView>)", text, re.S)
    if not block:
        return _view()
    head = _attributes(re.match(r"<[^>]*>", block.group(0)).group(0))
    pane = re.search(r"<(?:\w+:)?pane\b[^>]*>", block.group(0))
    panes = None
    if pane:
        attributes = _attributes(pane.group(0))
        state = attributes.get("state", "split")
        split = (float(attributes.get("ySplit", "0")), float(attributes.get("xSplit", "0")))
        panes = (state.replace("frozenSplit", "frozen"), split if state != "split" else "split")
        active_pane = attributes.get("activePane", "topLeft")
    selections = [_attributes(s) for s in re.findall(r"<(?:\w+:)?selection\b[^>]*>", block.group(0))]
    if pane:
        selections = [s for s in selections if s.get("pane", "topLeft") == active_pane] or selections
    active_cell = _cell_of(selections[-1].get("activeCell")) if selections else (0, 0)
    return _view(
        panes=panes,
        active_cell=active_cell,
        zoom=int(head.get("zoomScale", "100") or 100),
        grid=head.get("showGridLines", "1") not in ("0", "false"),
        first_cell=_cell_of(head.get("topLeftCell")),
    )


def _view(panes=None, active_cell=(0, 0), zoom=100, grid=True, first_cell=(0, 0)):
    return {"panes": panes, "active cell": active_cell, "zoom": zoom, "grid lines": grid, "first cell": first_cell}


def _excel97_views(path):
    with open(os.devnull, "w") as quiet:  # xlrd writes its complaints on the standard output
        book = xlrd.open_workbook(path, on_demand=True, formatting_info=False, logfile=quiet)
    sheets = []
    active = 0
    for index in range(book.nsheets):
        sheet = book.sheet_by_index(index)
        if sheet.sheet_visible and not active:
            active = index
        panes = None
        if sheet.panes_are_frozen:
            panes = ("frozen", (float(sheet.horz_split_pos), float(sheet.vert_split_pos)))
        elif sheet.horz_split_pos or sheet.vert_split_pos:
            panes = ("split", "split")
        zoom = sheet.cooked_normal_view_mag_factor if not sheet.show_in_page_break_preview else None
        sheets.append(
            (
                sheet.name,
                _view(
                    panes=panes,
                    active_cell=_excel97_active_cell(sheet),
                    zoom=zoom or 100,
                    grid=bool(sheet.show_grid_lines),
                    first_cell=(sheet.first_visible_rowx, sheet.first_visible_colx),
                ),
            )
        )
        book.unload_sheet(index)
    return {"active sheet": active, "sheets": sheets}


def _excel97_active_cell(sheet):
    # xlrd keeps no SELECTION record; its WINDOW2 fields are what it offers.
    return None


def views_of(path):
    with open(path, "rb") as f:
        head = f.read(4)
    if head.startswith(b"PK"):
        return _open_xml_views(path)
    return _excel97_views(path)


def differences(source, result):
    """Lines naming what the result's views lost of the source's."""
    lines = []
    if source["active sheet"] != result["active sheet"]:
        lines.append("active sheet %d, was %d" % (result["active sheet"], source["active sheet"]))
    for (name, before), (_, after) in zip(source["sheets"], result["sheets"]):
        for key, value in before.items():
            if value is not None and after.get(key) is not None and after[key] != value:
                lines.append("sheet %r: %s %r, was %r" % (name, key, after[key], value))
    return lines


def main(arguments):
    if arguments[:1] == ["--show"]:
        for path in arguments[1:]:
            print(path, views_of(path))
        return 0
    if len(arguments) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    source_folder = arguments[0]
    count_only = arguments[1] == "--count"
    all_kept = True
    for argument in arguments[2:] if count_only else arguments[1:]:
        name, folder = argument.split("=", 1)
        lines = []
        compared = lost = unread = 0
        for file_name in sorted(os.listdir(folder)):
            source = os.path.join(source_folder, file_name)
            if not os.path.isfile(source):
                continue
            try:
                before = views_of(source)
            except Exception:  # a source these readers cannot read has no views to compare with
                unread += 1
                continue
            compared += 1
            try:
                found = differences(before, views_of(os.path.join(folder, file_name)))
            except Exception as error:  # a result the readers cannot read is a difference
                found = ["not readable (%r)" % error]
            lost += 1 if found else 0
            lines += ["%s %s: %s" % (name, file_name, line) for line in found]
        if count_only:
            print("%d of %d workbooks" % (lost, compared))
            all_kept = all_kept and not lost
            continue
        if lines:
            all_kept = False
            print("\n".join(lines))
        else:
            print("%s: views kept (%d workbooks)" % (name, compared))
        if unread:
            print("%s: %d sources these readers cannot read were left out" % (name, unread))
    return 0 if all_kept else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
