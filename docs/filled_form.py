"""The README's filled form: a fillable PDF as a game in progress leaves it.

python3 docs/filled_form.py IN.pdf OUT.pdf: on page 1, some of the four
players' cells in the first game ticked (the cards each was shown).
"""
import sys

from pypdf import PdfReader, PdfWriter
from pypdf.generic import NameObject

TICKED = [("suspects", 1, "p2"), ("suspects", 4, "p1"), ("suspects", 7, "p3"), ("rooms", 2, "p4"),
          ("rooms", 5, "p2"), ("rooms", 9, "p1"), ("rooms", 11, "p3"), ("weapons", 3, "p4"), ("weapons", 6, "p1")]

writer = PdfWriter()
writer.clone_reader_document_root(PdfReader(sys.argv[1]))
page = writer.pages[0]
ticks = {"p1.g1.%s.%d.%s" % t for t in TICKED}
for ref in page["/Annots"]:
    widget = ref.get_object()
    parts, field = [], widget
    while field is not None:
        if "/T" in field:
            parts.append(str(field["/T"]))
        field = field.get("/Parent")
        field = field.get_object() if field is not None else None
    if ".".join(reversed(parts)) in ticks:
        widget[NameObject("/AS")] = NameObject("/Yes")
        widget[NameObject("/V")] = NameObject("/Yes")
with open(sys.argv[2], "wb") as out:
    writer.write(out)
