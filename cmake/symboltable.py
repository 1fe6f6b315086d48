"""Reads the symbol table (src/symbols.table) for the build, strictly: a line it cannot read is
an error, never a symbol quietly left out.

Usage: symboltable.py cpp TABLE OUTPUT          the C++ table (ui/style/symboltable.h)
       symboltable.py subset TABLE FONT OUTPUT  the font cut to the table's glyphs
       symboltable.py check TABLE               only reads it"""
import os
import re
import sys
from typing import List, NamedTuple, Optional


class Symbol(NamedTuple):
    name: str
    code_point: int
    outlined: bool
    in_tray: bool
    cut_out: Optional[int]
    glyph_names: str


CODE = r"[0-9A-F]{4,6}"
LINE = re.compile(r"(?P<name>[a-z0-9.]+)\s+(?P<code>%s)(?P<marks>(?:\s+[^\s#]+)*)"
                  r"\s*(?:#\s*(?P<glyphs>.*))?" % CODE)
CUT_OUT = re.compile(r"cut-out=(%s)" % CODE)


def read(path: str) -> List[Symbol]:
    symbols = []
    names = set()
    with open(path, encoding="utf-8") as table:
        for number, text in enumerate(table, start=1):
            text = text.strip()
            if not text or text.startswith("#"):
                continue

            def fail(why):
                sys.exit("%s:%d: %s: %s" % (path, number, why, text))

            line = LINE.fullmatch(text)
            if not line:
                fail("not a symbol line")
            outlined = in_tray = False
            cut_out = None
            for mark in line["marks"].split():
                cut = CUT_OUT.fullmatch(mark)
                if mark == "outlined" and not outlined:
                    outlined = True
                elif mark == "tray" and not in_tray:
                    in_tray = True
                elif cut and cut_out is None:
                    cut_out = int(cut[1], 16)
                else:
                    fail("unknown or repeated mark '%s'" % mark)
            if line["name"] in names:
                fail("'%s' appears twice" % line["name"])
            names.add(line["name"])
            symbols.append(Symbol(line["name"], int(line["code"], 16), outlined, in_tray,
                                  cut_out, (line["glyphs"] or "").strip()))
    if not symbols:
        sys.exit("%s: no symbols" % path)
    return symbols


def write(path: str, text: str) -> None:
    with open(path + ".tmp", "w", encoding="utf-8") as out:
        out.write(text)
    os.replace(path + ".tmp", path)


def cpp(symbols: List[Symbol]) -> str:
    def flag(value):
        return "true" if value else "false"

    rows = []
    for s in symbols:
        fields = ['"%s"' % s.name, "0x%X" % s.code_point, flag(s.outlined)]
        if s.in_tray or s.cut_out is not None:
            fields.append(flag(s.in_tray))
        if s.cut_out is not None:
            fields.append("0x%X" % s.cut_out)
        rows.append(("    SymbolEntry{%s}," % ", ".join(fields), s.glyph_names))
    width = max(len(row) for row, _ in rows)
    lines = ["// Written from symbols.table by symboltable.py; do not edit.", "#pragma once", "",
             '#include "ui/style/symbolentry.h"', "", "#include <array>", "",
             "namespace quillmere {", "", "inline constexpr std::array symbolTable{"]
    lines += [("%-*s // %s" % (width, row, names)).rstrip() for row, names in rows]
    lines += ["};", "", "} // namespace quillmere", ""]
    return "\n".join(lines)


def code_points(symbols: List[Symbol]) -> List[int]:
    """Every glyph the table draws from, each once, in the table's order."""
    seen = []
    for s in symbols:
        for code in (s.code_point, s.cut_out):
            if code is not None and code not in seen:
                seen.append(code)
    return seen


def subset(symbols: List[Symbol], font: str, output: str) -> None:
    from fontTools import subset as fontsubset

    unicodes = ",".join("U+%X" % code for code in code_points(symbols))
    fontsubset.main([font, "--unicodes=" + unicodes, "--output-file=" + output + ".tmp",
                     "--layout-features=", "--no-hinting", "--name-IDs=*", "--notdef-outline"])
    os.replace(output + ".tmp", output)


def main(argv: List[str]) -> None:
    if len(argv) == 3 and argv[0] == "cpp":
        write(argv[2], cpp(read(argv[1])))
    elif len(argv) == 4 and argv[0] == "subset":
        subset(read(argv[1]), argv[2], argv[3])
    elif len(argv) == 2 and argv[0] == "check":
        read(argv[1])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
