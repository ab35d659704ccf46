"""A PDF's form as pypdf reads it, for the form tests.

pdf_form.py widgets FILE   every widget, one a line, tab-separated: page,
                           full name, its own field type ("-": none), flags,
                           its own value, its spoken name (/TU), its
                           rectangle, its own field flags, its text look's
                           font ("-": none) with "+embedded" when the file
                           holds the font, the look's font size, its most
                           characters (0: any), its look ("own", "shared"
                           with another widget, "-": none)
pdf_form.py values FILE    page 1's widgets in order, one a line: index, value
pdf_form.py tabs FILE      each page's tab order (/Tabs, "-": none), one a line
"""
import sys

from pypdf import PdfReader


def full_name(field):
    parts = []
    while field is not None:
        if "/T" in field:
            parts.append(str(field["/T"]))
        field = field.get("/Parent")
        field = field.get_object() if field is not None else None
    return ".".join(reversed(parts))


def widgets(pages):
    for number, page in enumerate(pages, 1):
        for ref in page.get("/Annots") or []:
            annotation = ref.get_object()
            if annotation.get("/Subtype") == "/Widget":
                yield number, ref, annotation


def resolved(value):
    return value.get_object() if value is not None else None


def font(annotation, fonts):
    look = annotation.get("/DA")
    if look is None or fonts is None:
        return "-", "0"
    words = str(look).split()
    found = resolved(fonts.get(words[0]))
    if found is None:
        return "-", "0"
    name = str(found["/BaseFont"]).lstrip("/")
    descriptor = resolved(found.get("/FontDescriptor"))
    if descriptor is not None and any(k in descriptor for k in ("/FontFile", "/FontFile2", "/FontFile3")):
        name += "+embedded"
    size = words[words.index("Tf") - 1] if "Tf" in words else "0"
    return name, size


def look_of(annotation, looks):
    ap = resolved(annotation.get("/AP"))
    if ap is None or "/N" not in ap:
        return "-"
    normal = ap.raw_get("/N")
    key = normal.idnum if hasattr(normal, "idnum") else id(normal)
    return "shared" if looks.get(key, 0) > 1 else "own"


def main():
    reader = PdfReader(sys.argv[2])
    if sys.argv[1] == "tabs":
        for page in reader.pages:
            print(str(page.get("/Tabs", "-")))
        return
    if sys.argv[1] == "values":
        for index, (number, _, w) in enumerate(widgets(reader.pages[:1])):
            print("%d\t%s" % (index, w.get("/V", "")))
        return
    form = resolved(reader.trailer["/Root"].get("/AcroForm"))
    resources = resolved(form.get("/DR")) if form is not None else None
    fonts = resolved(resources.get("/Font")) if resources is not None else None
    looks = {}
    for _, _, w in widgets(reader.pages):
        ap = resolved(w.get("/AP"))
        if ap is not None and "/N" in ap and hasattr(ap.raw_get("/N"), "idnum"):
            key = ap.raw_get("/N").idnum
            looks[key] = looks.get(key, 0) + 1
    for number, _, w in widgets(reader.pages):
        rect = " ".join("%.3f" % float(v) for v in w["/Rect"])
        name, size = font(w, fonts)
        print("\t".join([str(number), full_name(w), str(w.get("/FT", "-")), str(int(w.get("/F", 0))),
                         str(w.get("/V", "-")), str(w.get("/TU", "")), rect, str(int(w.get("/Ff", 0))),
                         name, size, str(int(w.get("/MaxLen", 0))), look_of(w, looks)]))


main()
