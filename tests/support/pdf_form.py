"""A PDF's form as pypdf reads it, for the form tests.

pdf_form.py widgets FILE   every widget, one a line, tab-separated: page,
                           full name, field type, flags, its look's states
                           (comma-separated), its state, its rectangle, its
                           field flags, its text look's font ("-": none, as
                           the form's resources name it)
pdf_form.py tick IN OUT    IN with every check box ticked, written to OUT
"""
import sys

from pypdf import PdfReader, PdfWriter
from pypdf.generic import NameObject


def inherited(field, key):
    while field is not None:
        if key in field:
            return field[key]
        field = field.get("/Parent")
        field = field.get_object() if field is not None else None
    return None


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
                yield number, annotation


def resolved(value):
    return value.get_object() if value is not None else None


def states(annotation):
    # The look may be a dictionary of its own, shared by reference.
    look = resolved(resolved(annotation.get("/AP", {})).get("/N"))
    if look is None:
        return ""
    return ",".join(sorted(k.lstrip("/") for k in look.keys())) if "/Subtype" not in look else "stream"


def font(annotation, form, fonts):
    # A text field's look may come from a level above it or from the form.
    look = inherited(annotation, "/DA") or (form.get("/DA") if form is not None else None)
    if look is None or fonts is None:
        return "-"
    name = str(look).split()[0]
    font = fonts.get_object().get(name)
    return str(font.get_object()["/BaseFont"]).lstrip("/") if font is not None else "-"


def main():
    if sys.argv[1] == "widgets":
        reader = PdfReader(sys.argv[2])
        form = resolved(reader.trailer["/Root"].get("/AcroForm"))
        resources = form.get("/DR") if form is not None else None
        fonts = resources.get_object().get("/Font") if resources is not None else None
        for number, w in widgets(reader.pages):
            rect = " ".join("%.3f" % float(v) for v in w["/Rect"])
            print("\t".join([str(number), full_name(w), str(inherited(w, "/FT")), str(int(w.get("/F", 0))),
                             states(w), str(w.get("/AS", "")).lstrip("/"), rect,
                             str(int(inherited(w, "/Ff") or 0)), font(w, form, fonts)]))
    elif sys.argv[1] == "tick":
        writer = PdfWriter()
        writer.clone_reader_document_root(PdfReader(sys.argv[2]))
        for _, w in widgets(writer.pages):
            if inherited(w, "/FT") == "/Btn":
                w[NameObject("/AS")] = NameObject("/Yes")
                w[NameObject("/V")] = NameObject("/Yes")
        with open(sys.argv[3], "wb") as out:
            writer.write(out)


main()
