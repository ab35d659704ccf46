#!/usr/bin/python3
"""Writes pdf/form_font.cpp: the fillable PDF's font for the marks, a subset
of DejaVu Sans (fonts-dejavu-core) holding the space, "?", U+2713 and U+2717,
renamed "Casepad Marks" as the DejaVu fonts' licence asks of a changed font.
Needs python3-fonttools; run from the top of the tree when the marks change."""
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

SOURCE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
MARKS = [0x20, ord("?"), 0x2713, 0x2717]
NAMES = {1: "Casepad Marks", 3: "Casepad Marks", 4: "Casepad Marks", 6: "CasepadMarks"}


def main():
    font = TTFont(SOURCE)
    options = subset.Options()
    options.hinting = False
    options.layout_features = []
    options.name_IDs = [0, 1, 2, 3, 4, 5, 6]
    options.glyph_names = True
    options.notdef_outline = True
    options.drop_tables += ["GSUB", "GPOS", "GDEF", "kern", "FFTM", "MATH", "gasp"]
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=MARKS)
    subsetter.subset(font)
    table = font["name"]
    table.names = [r for r in table.names if r.platformID == 3]
    for record in table.names:
        if record.nameID in NAMES:
            record.string = NAMES[record.nameID]
    out = "/tmp/casepad-marks.ttf"
    font.save(out)
    data = open(out, "rb").read()
    lines = []
    for at in range(0, len(data), 16):
        lines.append("    " + ", ".join("0x%02x" % b for b in data[at:at + 16]) + ",")
    with open("pdf/form_font.cpp", "w") as cpp:
        cpp.write("// Written by scripts/make-form-font.py: a subset of DejaVu Sans (its\n"
                  "// copyright in the font's name table, the DejaVu fonts' licence) with\n"
                  "// the glyphs of the form's marks.\n"
                  "#include \"pdf/form_font.h\"\n\nnamespace casepad {\n\nnamespace {\n\n"
                  "constexpr unsigned char FONT[] = {\n" + "\n".join(lines) + "\n};\n\n}  // namespace\n\n"
                  "std::string_view form_font_file() {\n"
                  "    return {reinterpret_cast<const char*>(FONT), sizeof FONT};\n}\n\n}  // namespace casepad\n")
    print("pdf/form_font.cpp: %d bytes of font" % len(data), file=sys.stderr)


main()
