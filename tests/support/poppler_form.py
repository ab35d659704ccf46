"""A PDF's form through poppler (python3-gi, gir1.2-poppler-0.18), as Evince
and Okular fill it in.

poppler_form.py set IN OUT INDEX VALUE   page 1's widget INDEX (in the page's
                                         order) set to VALUE, saved as OUT
poppler_form.py values FILE              page 1's widgets, one a line: index, value
"""
import os
import sys

import gi

gi.require_version("Poppler", "0.18")
from gi.repository import Poppler  # noqa: E402


def fields(path):
    document = Poppler.Document.new_from_file("file://" + os.path.abspath(path), None)
    mapping = document.get_page(0).get_form_field_mapping()
    # The ids follow the page's widget order.
    return document, sorted((m.field for m in mapping), key=lambda f: f.get_id())


def value(field):
    kind = field.get_field_type()
    if kind == Poppler.FormFieldType.CHOICE:
        chosen = [field.choice_get_item(i) for i in range(field.choice_get_n_items())
                  if field.choice_is_item_selected(i)]
        return chosen[0] if chosen else ""
    if kind == Poppler.FormFieldType.TEXT:
        return field.text_get_text() or ""
    return "?"


def main():
    if sys.argv[1] == "values":
        _, found = fields(sys.argv[2])
        for index, field in enumerate(found):
            print("%d\t%s" % (index, value(field)))
        return
    source, out, index, wanted = sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]
    document, found = fields(source)
    field = found[index]
    if field.get_field_type() == Poppler.FormFieldType.CHOICE:
        items = [field.choice_get_item(i) for i in range(field.choice_get_n_items())]
        field.choice_select_item(items.index(wanted))
    else:
        field.text_set_text(wanted)
    document.save("file://" + os.path.abspath(out))


main()
