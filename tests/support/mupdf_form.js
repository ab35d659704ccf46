// A PDF's form through MuPDF's own reader, as mutool runs it.
//   mutool run mupdf_form.js set IN OUT INDEX VALUE   page 1's widget INDEX
//                                                     set to VALUE, saved as OUT
//   mutool run mupdf_form.js values FILE              page 1's widgets: index, value
var command = scriptArgs[0];
var doc = new PDFDocument(scriptArgs[1]);
var widgets = doc.loadPage(0).getWidgets();
if (command == "values") {
    for (var i = 0; i < widgets.length; ++i) print(i + "\t" + widgets[i].getValue());
} else {
    var w = widgets[parseInt(scriptArgs[3])];
    if (w.getFieldType() == "combobox") w.setChoiceValue(scriptArgs[4]);
    else w.setTextValue(scriptArgs[4]);
    w.update();
    doc.save(scriptArgs[2], "incremental");
}
