"""What a workbook holds, as readers independent of the office see it.

read_workbook(path) returns a Snapshot: the sheets in order with their kind (worksheet or chart sheet), and per
worksheet the cells (cached value and formula), merged ranges and frozen panes; the workbook's defined names and
its numbers of charts, images and comments. .xls files are read with xlrd and a scan of their BIFF records,
.xlsx/.xlsm files with openpyxl and a look into their zip parts.

read_vba_modules(path) returns the source text of each module of the workbook's VBA project (olefile opens the
project, the code below decodes it), and compare_vba tells which modules were lost, added or changed.
"""

import datetime
import posixpath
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


# ------------------------------------------------------------------------------------------------------------- VBA
#
# The source text of a VBA project's modules, read after Microsoft's MS-OVBA document: the project is an OLE
# storage (an .xls file's _VBA_PROJECT_CUR storage, or the vbaProject.bin part of an .xlsm/.xlsx/.xlsb package)
# whose compressed "dir" stream names the modules and where each one's compressed source starts in its stream.


def decompress_ovba(data):
    """The bytes of an MS-OVBA compressed container: a signature byte 1, then chunks of at most 4096 bytes, each
    either stored as it is or as literal bytes and copy tokens (offset back and length in one 16-bit word)."""
    if not data or data[0] != 1:
        raise Unreadable("not a compressed VBA container")
    out = bytearray()
    pos = 1
    while pos + 2 <= len(data):
        header = struct.unpack_from("<H", data, pos)[0]
        end = min(len(data), pos + 3 + (header & 0x0FFF))
        if (header >> 12) & 0x7 != 0b011:
            raise Unreadable("bad chunk signature in compressed VBA data")
        pos += 2
        chunk_start = len(out)
        if not header & 0x8000:
            out += data[pos : pos + 4096]
            pos += 4096
            continue
        while pos < end:
            flags = data[pos]
            pos += 1
            for bit in range(8):
                if pos >= end:
                    break
                if not flags & (1 << bit):
                    out.append(data[pos])
                    pos += 1
                    continue
                if pos + 2 > end:
                    raise Unreadable("copy token cut short in compressed VBA data")
                token = struct.unpack_from("<H", data, pos)[0]
                pos += 2
                # The more of the chunk is written, the more bits of the token go to the offset.
                written = len(out) - chunk_start
                bits = max((written - 1).bit_length(), 4)
                length = (token & (0xFFFF >> bits)) + 3
                offset = (token >> (16 - bits)) + 1
                if offset > written:
                    raise Unreadable("copy token before the chunk in compressed VBA data")
                for _ in range(length):  # the source may overlap what is being written
                    out.append(out[-offset])
        pos = end
    return bytes(out)


def _codec(code_page):
    known = {65001: "utf-8", 10000: "mac_roman", 1200: "utf-16-le"}
    name = known.get(code_page, "cp%d" % code_page)
    try:
        "".encode(name)
    except LookupError:
        name = "cp1252"
    return name


def _dir_records(data):
    pos = 0
    while pos + 6 <= len(data):
        rid, size = struct.unpack_from("<HI", data, pos)
        pos += 6
        if rid == 0x0009:  # PROJECTVERSION: its size field says 4, yet 6 bytes follow
            size = 6
        yield rid, data[pos : pos + size]
        pos += size


def _project_modules(read_stream):
    """Module name -> source text of the project whose streams read_stream(path under the project) returns."""
    dir_data = decompress_ovba(read_stream("VBA/dir"))
    code_page = 1252
    modules = []  # [name, stream name, text offset]
    current = None
    for rid, data in _dir_records(dir_data):
        if rid == 0x0003 and len(data) >= 2:  # PROJECTCODEPAGE
            code_page = struct.unpack_from("<H", data)[0]
        elif rid == 0x0019:  # MODULENAME starts a module's records
            current = [data.decode(_codec(code_page), "replace"), None, 0]
            modules.append(current)
        elif current is None:
            continue
        elif rid == 0x0047:  # MODULENAMEUNICODE
            current[0] = data.decode("utf-16-le", "replace")
        elif rid == 0x001A and current[1] is None:  # MODULESTREAMNAME
            current[1] = data.decode(_codec(code_page), "replace")
        elif rid == 0x0032:  # its Unicode form
            current[1] = data.decode("utf-16-le", "replace")
        elif rid == 0x0031 and len(data) >= 4:  # MODULEOFFSET
            current[2] = struct.unpack_from("<I", data)[0]
        elif rid == 0x002B:  # the module's terminator
            current = None
    sources = {}
    for name, stream, offset in modules:
        raw = read_stream("VBA/" + (stream or name))
        sources[name] = decompress_ovba(raw[offset:]).decode(_codec(code_page), "replace")
    return sources


def read_vba_modules(path):
    """Module name -> source text (as stored, attribute lines included) of the workbook's VBA project, or None
    when the workbook holds no project. Raises Unreadable when there is one that cannot be read."""
    import olefile

    try:
        if path.lower().endswith(".xls"):
            if not olefile.isOleFile(path):
                return None
            with olefile.OleFileIO(path) as ole:
                if not ole.exists("_VBA_PROJECT_CUR"):
                    return None
                # An empty project storage (as some writers leave in a workbook without macros) holds no module.
                if not any(e[0] == "_VBA_PROJECT_CUR" and len(e) > 1 for e in ole.listdir(True, True)):
                    return {}
                return _project_modules(lambda name: ole.openstream("_VBA_PROJECT_CUR/" + name).read())
        with zipfile.ZipFile(path) as archive:
            part = _vba_part(archive)
            if part is None:
                return None
            data = archive.read(part)
        with olefile.OleFileIO(data) as ole:
            return _project_modules(lambda name: ole.openstream(name).read())
    except Unreadable:
        raise
    except Exception as e:
        raise Unreadable("VBA project: %s: %s" % (type(e).__name__, str(e).splitlines()[0] if str(e) else ""))


def _vba_part(archive):
    names = archive.namelist()
    relations = "xl/_rels/workbook.xml.rels"
    if relations in names:
        text = archive.read(relations).decode("utf-8", "replace")
        for attributes in re.findall(r"<(?:\w+:)?Relationship\b([^>]*)>", text):
            if re.search(r'Type="[^"]*/vbaProject"', attributes):
                target = re.search(r'Target="([^"]*)"', attributes)
                if target:
                    part = target.group(1)
                    part = posixpath.normpath(part[1:] if part.startswith("/") else "xl/" + part)
                    if part in names:
                        return part
    return next((n for n in names if n.lower() == "xl/vbaproject.bin"), None)


def module_text(source):
    """A module's text as the VBA editor shows it: without the Attribute VB_ lines at its top, lines ended by
    line feeds, no line ends after the last line."""
    lines = source.replace("\r\n", "\n").replace("\r", "\n").split("\n")
    start = 0
    while start < len(lines) and re.match(r"Attribute\s+VB_\w+", lines[start], re.IGNORECASE):
        start += 1
    return "\n".join(lines[start:]).rstrip("\n")


def compare_vba(original, result):
    """(lost, added, changed): names of the modules of the original missing in the result, of the result's
    modules the original has not, and of those whose text differs. None stands for a workbook without project."""
    original = original or {}
    result = result or {}
    lost = sorted(set(original) - set(result))
    added = sorted(set(result) - set(original))
    changed = sorted(n for n in set(original) & set(result) if module_text(original[n]) != module_text(result[n]))
    return lost, added, changed
