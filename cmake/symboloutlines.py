"""Writes the outlines of the symbol table's tray glyphs (entries marked tray) as C++ data, so
the tray icon is drawn without loading a font.

Usage: symboloutlines.py FONT TABLE OUTPUT
Coordinates are in half font units (implied on-curve points fall halfway between two others),
y pointing down from the baseline as QPainterPath::addText places a glyph."""
import sys

from fontTools.pens.basePen import BasePen
from fontTools.ttLib import TTFont

# No bytecode beside the sources: the tree stays as checked out.
sys.dont_write_bytecode = True
import symboltable  # noqa: E402


class StepPen(BasePen):
    def __init__(self, glyph_set):
        super().__init__(glyph_set)
        self.steps = []

    @staticmethod
    def point(pt):
        x, y = round(pt[0] * 2), round(-pt[1] * 2)
        if not (-32768 <= x <= 32767 and -32768 <= y <= 32767):
            sys.exit("a glyph point does not fit 16 bits")
        return (x, y)

    def _moveTo(self, pt):
        self.steps.append(("Move", self.point(pt)))

    def _lineTo(self, pt):
        self.steps.append(("Line", self.point(pt)))

    def _qCurveToOne(self, pt1, pt2):
        self.steps.append(("Quad", self.point(pt1) + self.point(pt2)))

    def _curveToOne(self, pt1, pt2, pt3):
        self.steps.append(("Cubic", self.point(pt1) + self.point(pt2) + self.point(pt3)))

    def _closePath(self):
        self.steps.append(("Close", ()))


def main():
    font_path, table_path, output_path = sys.argv[1:4]
    codes = sorted({symbol.code_point for symbol in symboltable.read(table_path)
                    if symbol.in_tray})
    if not codes:
        sys.exit("no tray symbols found in " + table_path)
    font = TTFont(font_path)
    units_per_em = font["head"].unitsPerEm
    cmap = font.getBestCmap()
    glyphs = font.getGlyphSet()
    lines = ["// Generated from %s by symboloutlines.py; do not edit." % font_path.split("/")[-1],
             '#include "platform/tray/symboloutlines.h"', "", "#include <iterator>", "",
             "namespace quillmere::symboloutlines {", "", "namespace {", "",
             "using K = OutlineStep::Kind;", ""]
    entries = []
    for code in codes:
        name = cmap.get(code)
        if name is None:
            continue
        pen = StepPen(glyphs)
        glyphs[name].draw(pen)
        if not pen.steps:
            continue
        array = "glyph%X" % code
        lines.append("constexpr OutlineStep %s[] = {" % array)
        for kind, values in pen.steps:
            padded = list(values) + [0] * (6 - len(values))
            lines.append("    {K::%s, {%s}}," % (kind.lower(), ", ".join(str(v) for v in padded)))
        lines.append("};")
        entries.append("    {0x%X, %s, std::size(%s)}," % (code, array, array))
    lines += ["", "} // namespace", "", "const OutlineEntry entries[] = {"] + entries + [
        "};", "const std::size_t entryCount = std::size(entries);",
        "const int halfUnitsPerEm = %d;" % (units_per_em * 2), "",
        "} // namespace quillmere::symboloutlines", ""]
    with open(output_path, "w", encoding="utf-8") as out:
        out.write("\n".join(lines))


if __name__ == "__main__":
    main()
