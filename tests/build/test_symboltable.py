"""The symbol table's reader: spacing is free, anything else it cannot read stops the build
rather than leaving a symbol (or its tray mark) out."""
import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "cmake"))
import symboltable  # noqa: E402
from symboltable import Symbol  # noqa: E402


def read_text(text):
    with tempfile.NamedTemporaryFile("w", suffix=".table", delete=False) as table:
        table.write(text)
    try:
        return symboltable.read(table.name)
    finally:
        os.unlink(table.name)


class ReadsLines(unittest.TestCase):
    rows = [
        ("bolt  F241  outlined tray  # flash", Symbol("bolt", 0xF241, True, True, None, "flash")),
        ("bolt\tF241\ttray outlined", Symbol("bolt", 0xF241, True, True, None, "")),
        ("  bolt F241 tray#flash", Symbol("bolt", 0xF241, False, True, None, "flash")),
        ("x.circle.fill F12F cut-out=F241 # disc, flash",
         Symbol("x.circle.fill", 0xF12F, False, False, 0xF241, "disc, flash")),
        ("plain F01D", Symbol("plain", 0xF01D, False, False, None, "")),
    ]

    def test_rows(self):
        for line, expected in self.rows:
            with self.subTest(line=line):
                self.assertEqual(read_text("# a comment\n\n" + line + "\n"), [expected])


class RefusesLines(unittest.TestCase):
    rows = [
        ("a misspelt mark", "bolt F241 outlined try\n", "unknown or repeated mark 'try'"),
        ("a repeated mark", "bolt F241 tray tray\n", "unknown or repeated mark 'tray'"),
        ("a C++ row", 'SymbolEntry{"bolt", 0xF241, true, true},\n', "not a symbol line"),
        ("no code point", "bolt tray\n", "not a symbol line"),
        ("a bad cut-out", "disc F12F cut-out=flash\n", "unknown or repeated mark"),
        ("a name twice", "bolt F241\nbolt F242\n", "'bolt' appears twice"),
        ("nothing", "# only comments\n", "no symbols"),
    ]

    def test_rows(self):
        for what, text, message in self.rows:
            with self.subTest(what):
                with self.assertRaises(SystemExit) as failure:
                    read_text(text)
                self.assertIn(message, str(failure.exception))


class TableItself(unittest.TestCase):
    def test_generated_code_has_every_row(self):
        path = os.path.join(os.path.dirname(__file__), "..", "..", "src", "symbols.table")
        symbols = symboltable.read(path)
        code = symboltable.cpp(symbols)
        self.assertEqual(code.count("SymbolEntry{"), len(symbols))
        self.assertIn('SymbolEntry{"bolt", 0xF241, true, true},', code)
        self.assertIn('SymbolEntry{"bolt.circle.fill", 0xF12F, false, false, 0xF241},', code)
        # Each glyph of the cut font once, cut-outs included.
        codes = symboltable.code_points(symbols)
        self.assertEqual(len(codes), len(set(codes)))
        self.assertIn(0xF241, codes)


if __name__ == "__main__":
    unittest.main()
