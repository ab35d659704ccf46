"""A PDF's form as pypdf reads it, for the form tests.

pdf_form.py widgets FILE   every widget, one a line, tab-separated: page,
                           full name, field type, flags, its look's states
                           (comma-separated), its state, its rectangle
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


def states(annotation):
    look = annotation.get("/AP", {}).get("/N")
    if look is None:
        return ""
    look = look.get_object()
    return ",".join(sorted(k.lstrip("/") for k in look.keys())) if "/Subtype" not in look else "stream"


def main():
    if sys.argv[1] == "widgets":
        for number, w in widgets(PdfReader(sys.argv[2]).pages):
            rect = " ".join("%.3f" % float(v) for v in w["/Rect"])
            print("\t".join([str(number), full_name(w), str(inherited(w, "/FT")), str(int(w.get("/F", 0))),
                             states(w), str(w.get("/AS", "")).lstrip("/"), rect]))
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
