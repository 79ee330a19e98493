"""What a workbook holds, as readers independent of the office see it.

read_workbook(path) returns a Snapshot: the sheets in order with their kind (worksheet or chart sheet), and per
worksheet the cells (cached value and formula), merged ranges and frozen panes; the workbook's defined names and
its numbers of charts, images and comments. .xls files are read with xlrd and a scan of their BIFF records,
.xlsx/.xlsm files with openpyxl and a look into their zip parts.
"""

import datetime
import re
import struct
import zipfile


class Unreadable(Exception):
    pass


class Sheet:
    def __init__(self, name, kind):
        self.name = name
        self.kind = kind  # "worksheet" or "chart sheet"
        self.cells = {}  # (row, column) -> value, both from 0; the cached result for a formula
        self.formulas = {}  # (row, column) -> normalised formula text ("=" for an .xls formula)
        self.merged = set()  # (first row, last row, first column, last column)
        self.frozen = None  # (rows, columns) frozen at the top left, or None


class Snapshot:
    def __init__(self):
        self.sheets = []
        self.names = set()  # (scope, name, normalised reference)
        self.charts = 0
        self.images = 0
        self.comments = 0


def read_workbook(path):
    lower = path.lower()
    try:
        snapshot = _read_xls(path) if lower.endswith(".xls") else _read_xlsx(path)
        if not snapshot.sheets:
            raise Unreadable("no sheets found")
        return snapshot
    except Unreadable:
        raise
    except Exception as e:  # any reader failure names the file instead of ending the benchmark
        raise Unreadable("%s: %s" % (type(e).__name__, str(e).splitlines()[0] if str(e) else ""))


def _plain_value(value):
    """Cell values in one comparable form: dates and times as Excel serial numbers, empty text as empty."""
    if isinstance(value, bool) or value is None:
        return value
    if isinstance(value, datetime.datetime):
        delta = value - datetime.datetime(1899, 12, 30)
        return delta.days + delta.seconds / 86400.0 + delta.microseconds / 86400e6
    if isinstance(value, datetime.date):
        return float((value - datetime.date(1899, 12, 30)).days)
    if isinstance(value, datetime.time):
        return (value.hour * 3600 + value.minute * 60 + value.second + value.microsecond / 1e6) / 86400.0
    if isinstance(value, datetime.timedelta):
        return value.total_seconds() / 86400.0
    if isinstance(value, int):
        return float(value)
    if isinstance(value, str) and value == "":
        return None
    return value


def normalise_formula(text):
    text = str(text)
    text = re.sub(r"_xlfn\.|_xlws\.|_xludf\.", "", text)
    out, quoted = [], False
    for ch in text:
        if ch == '"':
            quoted = not quoted
        if not quoted and ch.isspace():
            continue
        out.append(ch if quoted else ch.upper())
    return "".join(out)


# ---------------------------------------------------------------------------------------------------------- .xlsx


def _read_xlsx(path):
    import openpyxl

    snapshot = Snapshot()
    formulas_book = openpyxl.load_workbook(path, data_only=False, keep_links=False)
    values_book = openpyxl.load_workbook(path, data_only=True, keep_links=False)
    for sheet in formulas_book._sheets:
        kind = "chart sheet" if sheet.__class__.__name__ == "Chartsheet" else "worksheet"
        entry = Sheet(sheet.title, kind)
        snapshot.sheets.append(entry)
        if kind != "worksheet":
            continue
        values = values_book[sheet.title]
        # Only the cells the file holds (iterating rows would make every cell of the used area).
        for (row, column), cell in sheet._cells.items():
            raw = cell.value
            if raw is not None and (cell.data_type == "f" or (isinstance(raw, str) and raw.startswith("="))):
                entry.formulas[(row - 1, column - 1)] = normalise_formula(getattr(raw, "text", raw))
        for (row, column), cell in values._cells.items():
            value = _plain_value(cell.value)
            if value is not None:
                entry.cells[(row - 1, column - 1)] = value
        for key in entry.formulas:
            entry.cells.setdefault(key, None)
        for merged in sheet.merged_cells.ranges:
            entry.merged.add((merged.min_row - 1, merged.max_row - 1, merged.min_col - 1, merged.max_col - 1))
        entry.frozen = _xlsx_frozen(sheet)
    for name in formulas_book.defined_names.definedName:
        scope = name.localSheetId if name.localSheetId is not None else ""
        snapshot.names.add((str(scope), name.name.upper(), normalise_formula(name.attr_text or "")))
    _count_xlsx_drawings(path, snapshot)
    return snapshot


def _xlsx_frozen(sheet):
    view = sheet.sheet_view
    pane = view.pane if view is not None else None
    if pane is None or pane.state not in ("frozen", "frozenSplit"):
        return None
    return (int(pane.ySplit or 0), int(pane.xSplit or 0))


def _count_xlsx_drawings(path, snapshot):
    with zipfile.ZipFile(path) as archive:
        for name in archive.namelist():
            if re.fullmatch(r"xl/drawings/[^/]+\.xml", name):
                text = archive.read(name).decode("utf-8", "replace")
                snapshot.charts += len(re.findall(r"<c:chart\b", text))
                snapshot.images += len(re.findall(r"<(?:xdr:)?pic>", text))
            elif re.fullmatch(r"xl/comments[^/]*\.xml", name):
                text = archive.read(name).decode("utf-8", "replace")
                snapshot.comments += len(re.findall(r"<comment\b", text))


# ------------------------------------------------------------------------------------------------------------ .xls

_BOF, _EOF, _BOUNDSHEET, _FORMULA, _OBJ, _CONTINUE = 0x0809, 0x000A, 0x0085, 0x0006, 0x005D, 0x003C
_OBJ_CHART, _OBJ_PICTURE, _OBJ_COMMENT = 0x05, 0x08, 0x19


def _workbook_stream(path):
    from xlrd import compdoc

    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != compdoc.SIGNATURE:
        raise Unreadable("not an OLE compound file")
    doc = compdoc.CompDoc(data, logfile=open("/dev/null", "w"))
    for name in ("Workbook", "Book"):
        stream, base, size = doc.locate_named_stream(name)
        if stream is not None:
            return stream[base : base + size]
    raise Unreadable("no Workbook stream")


def _records(stream):
    pos = 0
    while pos + 4 <= len(stream):
        rid, size = struct.unpack_from("<HH", stream, pos)
        yield pos, rid, stream[pos + 4 : pos + 4 + size]
        pos += 4 + size


def _biff_scan(path):
    """Sheet kinds in order, formula positions per sheet position, and chart/picture/comment object counts."""
    stream = _workbook_stream(path)
    sheets = []  # [offset, name, kind]
    formulas = {}  # sheet offset -> set of (row, column)
    counts = {_OBJ_CHART: 0, _OBJ_PICTURE: 0, _OBJ_COMMENT: 0}
    depth, current = 0, None
    for pos, rid, data in _records(stream):
        if rid == _BOF:
            depth += 1
            if depth == 1:
                current = pos
            continue
        if rid == _EOF:
            depth -= 1
            continue
        if rid == _BOUNDSHEET and len(data) >= 8:
            offset, _visibility, sheet_type = struct.unpack_from("<iBB", data, 0)
            length, flags = data[6], data[7]
            raw = data[8 : 8 + length * (2 if flags & 1 else 1)]
            name = raw.decode("utf-16-le" if flags & 1 else "latin-1", "replace")
            sheets.append([offset, name, {0: "worksheet", 2: "chart sheet"}.get(sheet_type, "other")])
        elif rid == _FORMULA and depth == 1 and len(data) >= 4:
            formulas.setdefault(current, set()).add(struct.unpack_from("<HH", data, 0))
        elif rid == _OBJ and depth == 1 and len(data) >= 6:
            ft, _cb, ot = struct.unpack_from("<HHH", data, 0)
            if ft == 0x15 and ot in counts:
                counts[ot] += 1
    # A chart sheet is a chart substream of its own: it counts as a chart as in an .xlsx file.
    counts[_OBJ_CHART] += sum(1 for s in sheets if s[2] == "chart sheet")
    return sheets, formulas, counts


def _read_xls(path):
    import xlrd

    sheets, formula_positions, counts = _biff_scan(path)
    book = xlrd.open_workbook(path, formatting_info=True, ragged_rows=True, logfile=open("/dev/null", "w"))
    snapshot = Snapshot()
    worksheets = {s.name: s for s in book.sheets()}
    for offset, name, kind in sheets:
        entry = Sheet(name, kind)
        snapshot.sheets.append(entry)
        sheet = worksheets.get(name)
        if kind != "worksheet" or sheet is None:
            continue
        for r in range(sheet.nrows):
            for c in range(sheet.row_len(r)):
                cell = sheet.cell(r, c)
                if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                    continue
                if cell.ctype == xlrd.XL_CELL_BOOLEAN:
                    value = bool(cell.value)
                elif cell.ctype == xlrd.XL_CELL_ERROR:
                    value = "#ERR%d" % cell.value
                else:
                    value = _plain_value(cell.value)
                if value is not None:
                    entry.cells[(r, c)] = value
        for position in formula_positions.get(offset, ()):
            entry.formulas[position] = "="
            entry.cells.setdefault(position, None)
        for rlo, rhi, clo, chi in sheet.merged_cells:
            entry.merged.add((rlo, rhi - 1, clo, chi - 1))
        if sheet.panes_are_frozen:
            entry.frozen = (sheet.horz_split_pos, sheet.vert_split_pos)
    for name in book.name_obj_list:
        scope = "" if name.scope < 0 else str(name.scope)
        reference = name.formula_text if getattr(name, "formula_text", None) else ""
        snapshot.names.add((scope, name.name.upper(), normalise_formula(reference)))
    snapshot.charts = counts[_OBJ_CHART]
    snapshot.images = counts[_OBJ_PICTURE]
    snapshot.comments = counts[_OBJ_COMMENT]
    return snapshot
