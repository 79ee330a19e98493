"""Tests of how the fidelity benchmark reads and compares VBA projects.

Run by ctest, which names the built zarododi-cli in ZARODODI_CLI: its make-library command writes the workbooks
whose projects are read back here.
"""

import os
import subprocess
import struct
import sys
import tempfile
import types
import unittest
import zipfile

BENCH = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, BENCH)
from fidelity_readers import (  # noqa: E402
    Unreadable,
    _project_modules,
    compare_vba,
    decompress_ovba,
    module_text,
    read_vba_modules,
)


def load_fidelity():
    """The benchmark program as a module (its file has no .py ending to import it by)."""
    path = os.path.join(BENCH, "fidelity")
    module = types.ModuleType("fidelity")
    module.__file__ = path
    with open(path) as f:
        exec(compile(f.read(), path, "exec"), module.__dict__)
    return module


def literal_container(data):
    """A compressed container of one chunk holding data (at most 3640 bytes) as literal bytes only."""
    assert len(data) <= 3640
    chunk = bytearray()
    for group in range(0, len(data), 8):
        chunk.append(0)
        chunk += data[group : group + 8]
    return b"\x01" + (0xB000 | (len(chunk) - 1)).to_bytes(2, "little") + bytes(chunk)


def record(rid, data):
    return struct.pack("<HI", rid, len(data)) + data


class DecompressTest(unittest.TestCase):
    def test_containers(self):
        stored = bytes(range(256)) * 16
        cases = [
            # The three worked examples of Microsoft's MS-OVBA document: no copy tokens, copy tokens of a
            # growing offset width, one token repeating a single byte.
            ("01 19 B0 00 61 62 63 64 65 66 67 68 00 69 6A 6B 6C 6D 6E 6F 70 00 71 72 73 74 75 76 2E",
             b"abcdefghijklmnopqrstuv."),
            ("01 2F B0 00 23 61 61 61 62 63 64 65 82 66 00 70 61 67 68 69 6A 01 38 08 61 6B 6C 00 30 6D 6E 6F 70"
             " 06 71 02 70 04 10 72 73 74 75 76 10 77 78 79 7A 00 3C",
             b"#aaabcdefaaaaghijaaaaaklaaamnopqaaaaaaaaaaaarstuvwxyzaaa"),
            ("01 03 B0 02 61 45 00", b"a" * 73),
            # A chunk stored as it is (4096 bytes), then a compressed one.
            ("01 FF 3F " + stored.hex() + " 03 B0 02 62 45 00", stored + b"b" * 73),
        ]
        for compressed, expected in cases:
            with self.subTest(expected=expected[:24]):
                self.assertEqual(decompress_ovba(bytes.fromhex(compressed)), expected)

    def test_broken_containers(self):
        for compressed in ("00 19 B0 00 61", "01 19 A0 00 61", "01 03 B0 01 45 00", ""):
            with self.subTest(compressed=compressed):
                with self.assertRaises(Unreadable):
                    decompress_ovba(bytes.fromhex(compressed))


class DirStreamTest(unittest.TestCase):
    def test_modules_named_by_the_dir_stream(self):
        """A project in code page 1251 with a module whose names only their Unicode records spell right, one whose
        stream has another name, and compiled code before each source."""
        cyrillic = "Модуль"
        directory = (
            record(0x0001, struct.pack("<I", 1))
            + struct.pack("<HIIH", 0x0009, 4, 0x5A, 0x0B)  # the version: 6 bytes after a size of 4
            + record(0x0003, struct.pack("<H", 1251))
            + record(0x0004, b"VBAProject")
            + record(0x000F, struct.pack("<H", 2))
            + record(0x0013, b"\xff\xff")
            + record(0x0019, b"?????")
            + record(0x0047, cyrillic.encode("utf-16-le"))
            + record(0x001A, b"??????")
            + record(0x0032, cyrillic.encode("utf-16-le"))
            + record(0x0031, struct.pack("<I", 7))
            + record(0x0021, b"")
            + record(0x002B, b"")
            + record(0x0019, b"Second")
            + record(0x001A, b"SecondStream")
            + record(0x0031, struct.pack("<I", 3))
            + record(0x002B, b"")
            + record(0x0010, b"")
        )
        first = 'Attribute VB_Name = "%s"\r\nSub A()\r\n    MsgBox "Привет"\r\nEnd Sub\r\n' % cyrillic
        second = 'Attribute VB_Name = "Second"\r\n\' x\r\n'
        streams = {
            "VBA/dir": literal_container(directory),
            "VBA/" + cyrillic: b"p-code:" + literal_container(first.encode("cp1251")),
            "VBA/SecondStream": b"\x00\x01\x02" + literal_container(second.encode("cp1251")),
        }
        self.assertEqual(_project_modules(streams.__getitem__), {cyrillic: first, "Second": second})


class ModuleTextTest(unittest.TestCase):
    def test_what_counts_as_the_same_text(self):
        body = "Option Explicit\r\n\r\nSub A()\r\n    B\r\nEnd Sub\r\n"
        header = 'Attribute VB_Name = "M"\r\nAttribute VB_GlobalNameSpace = False\r\n'
        cases = [
            (header + body, body, True),
            (header + body, body.replace("\r\n", "\n"), True),
            (body, body.replace("\r\n", "\r"), True),
            (body, body + "\r\n\r\n", True),
            (body, "\r\n" + body, False),
            (body, body.replace("End Sub", "Rem removed unmatched Sub/End: End Sub"), False),
            (body, body.replace("    B\r\n", "Attribute A.VB_Description = \"x\"\r\n    B\r\n"), False),
            (body, body.replace("Sub A()", "sub A()"), False),
            (body, body.replace("    B", "  B"), False),
            # Only the attribute lines at the top are the editor's business, not one after code.
            (body, body + 'Attribute VB_Name = "M"\r\n', False),
        ]
        for original, result, same in cases:
            with self.subTest(original=original, result=result):
                self.assertEqual(module_text(original) == module_text(result), same)

    def test_compare_projects(self):
        original = {"A": "Sub A()\r\nEnd Sub\r\n", "B": "Sub B()\r\nEnd Sub\r\n", "C": "' c\r\n"}
        cases = [
            (original, dict(original), ([], [], [])),
            (original, None, (["A", "B", "C"], [], [])),
            (None, original, ([], ["A", "B", "C"], [])),
            (None, None, ([], [], [])),
            (original, {"A": original["A"].replace("\r\n", "\n"), "B": "Sub B()\r\n", "D": ""}, (["C"], ["D"], ["B"])),
        ]
        for before, after, expected in cases:
            with self.subTest(before=before, after=after):
                self.assertEqual(compare_vba(before, after), expected)

    def test_counted_for_a_result(self):
        fidelity = load_fidelity()
        original = {"A": "Sub A()\r\nEnd Sub\r\n", "B": "Sub B()\r\nEnd Sub\r\n"}
        changed = {"A": "Sub A()\r\nRem removed unmatched Sub/End: End Sub\r\n"}
        cases = [
            # An .xlsx file holds no macros: a project missing there is no loss.
            ("out/book.xlsx", None, {}),
            ("out/book.xlsm", None, {"vba modules": 2}),
            ("out/BOOK.XLS", None, {"vba modules": 2}),
            ("out/book.xlsm", changed, {"vba modules": 2}),
            ("out/book.xlsx", changed, {"vba modules": 1}),
            ("out/book.xlsm", dict(original, C=""), {"vba added": 1}),
            ("out/book.xls", dict(original), {}),
        ]
        for path, result, expected in cases:
            with self.subTest(path=path, result=result):
                differences, listing = fidelity.vba_differences(original, result, path)
                self.assertEqual(differences, expected)
                self.assertEqual(len(listing) > 0, bool(expected))
        _, listing = fidelity.vba_differences(original, changed, "out/book.xlsm")
        self.assertEqual(
            listing,
            ["VBA modules lost: B",
             'VBA module A differs (1 lines out, 1 in), first at line 2: "End Sub" -> '
             '"Rem removed unmatched Sub/End: End Sub"'],
        )


class ReadProjectTest(unittest.TestCase):
    MODULES = {
        "First": 'Option Explicit\r\n\r\nFunction TwoOnLine(): TwoOnLine = 2: End Function\r\n',
        # Long enough for copy tokens of every offset width and several chunks.
        "Second": "".join("Sub S%d()\r\n    Debug.Print \"%s\"\r\nEnd Sub\r\n" % (i, "x" * (i % 90))
                          for i in range(300)),
    }

    def setUp(self):
        self.cli = os.environ.get("ZARODODI_CLI", os.path.join(os.path.dirname(BENCH), "build", "src", "cli",
                                                                "zarododi-cli"))
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def make_library(self, name, fmt):
        paths = []
        for module, text in self.MODULES.items():
            path = os.path.join(self.folder.name, module + ".bas")
            with open(path, "w", newline="") as f:
                f.write('Attribute VB_Name = "%s"\r\n%s' % (module, text))
            paths.append(path)
        output = os.path.join(self.folder.name, name)
        subprocess.run([self.cli, "make-library", output] + paths + ["--format", fmt], check=True,
                       stdout=subprocess.DEVNULL)
        return output

    def test_modules_of_both_formats(self):
        for name, fmt in (("book.xlsm", "xlsm"), ("book.xls", "xls")):
            with self.subTest(fmt=fmt):
                modules = read_vba_modules(self.make_library(name, fmt))
                self.assertEqual(sorted(modules), sorted(self.MODULES))
                for module, text in self.MODULES.items():
                    self.assertTrue(modules[module].startswith('Attribute VB_Name = "%s"' % module))
                    self.assertEqual(module_text(modules[module]), module_text(text))

    def rewritten(self, source, name, change):
        """A copy of the package source with change(part name, data) -> (part name, data) applied to each part."""
        output = os.path.join(self.folder.name, name)
        with zipfile.ZipFile(source) as inside, zipfile.ZipFile(output, "w") as outside:
            for item in inside.infolist():
                part, data = change(item.filename, inside.read(item))
                outside.writestr(part, data)
        return output

    def test_project_found_through_the_workbook_relationship(self):
        def move(part, data):
            if part == "xl/vbaProject.bin":
                return "xl/macros/code.bin", data
            if part == "xl/_rels/workbook.xml.rels":
                return part, data.replace(b'Target="vbaProject.bin"', b'Target="macros/../macros/code.bin"')
            return part, data

        moved = self.rewritten(self.make_library("book.xlsm", "xlsm"), "moved.xlsm", move)
        self.assertEqual(sorted(read_vba_modules(moved)), sorted(self.MODULES))

    def test_package_without_project(self):
        def drop(part, data):
            return ("xl/unrelated.bin", data) if part == "xl/vbaProject.bin" else (part, data)

        dropped = self.rewritten(self.make_library("book.xlsm", "xlsm"), "book.xlsx", drop)
        self.assertIsNone(read_vba_modules(dropped))

    def test_empty_project_storage(self):
        """An .xls file whose _VBA_PROJECT_CUR storage holds nothing: its directory entry (128 bytes, the child at
        byte 76) points to no child."""
        with open(self.make_library("book.xls", "xls"), "rb") as f:
            data = bytearray(f.read())
        entry = data.find("_VBA_PROJECT_CUR".encode("utf-16-le") + b"\0\0")
        self.assertGreater(entry, 0)
        self.assertEqual(entry % 128, 0)
        data[entry + 76 : entry + 80] = b"\xff\xff\xff\xff"
        empty = os.path.join(self.folder.name, "empty.xls")
        with open(empty, "wb") as f:
            f.write(data)
        self.assertEqual(read_vba_modules(empty), {})

    def test_damaged_project(self):
        def cut(part, data):
            return part, data[:600] if part == "xl/vbaProject.bin" else data

        damaged = self.rewritten(self.make_library("book.xlsm", "xlsm"), "damaged.xlsm", cut)
        with self.assertRaises(Unreadable):
            read_vba_modules(damaged)


if __name__ == "__main__":
    unittest.main()
