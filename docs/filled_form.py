"""The README's filled form: a fillable PDF as a game in progress leaves it.

/usr/bin/python3 docs/filled_form.py IN.pdf OUT.pdf: on page 1, four players'
initials and some of their cells marked, through poppler (python3-gi,
gir1.2-poppler-0.18) as Evince marks them.
"""
import os
import sys

import gi

gi.require_version("Poppler", "0.18")
from gi.repository import Poppler  # noqa: E402

HELD, ABSENT, MAYBE = "\u2713", "\u2717", "?"
MARKED = {"initials.p1": "ANN", "initials.p2": "BO", "initials.p3": "CY", "initials.p4": "DEE",
          "suspects.1.p2": HELD, "suspects.1.p3": ABSENT, "suspects.4.p1": MAYBE, "suspects.2.p4": ABSENT,
          "suspects.5.p3": HELD, "rooms.2.p4": HELD, "rooms.3.p1": MAYBE, "rooms.5.p2": ABSENT}

document = Poppler.Document.new_from_file("file://" + os.path.abspath(sys.argv[1]), None)
for mapping in document.get_page(0).get_form_field_mapping():
    field = mapping.field
    value = MARKED.get(field.get_name().split(".", 1)[1])
    if value is None:
        continue
    if field.get_field_type() == Poppler.FormFieldType.CHOICE:
        items = [field.choice_get_item(i) for i in range(field.choice_get_n_items())]
        field.choice_select_item(items.index(value))
    else:
        field.text_set_text(value)
document.save("file://" + os.path.abspath(sys.argv[2]))
