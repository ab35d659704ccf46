// A PDF's form as pdf.js (a browser's reader) reads and fills it in.
//   node pdfjs_form.mjs FOLDER list FILE    every widget, one a line,
//       tab-separated: page, field name, field type, "combo" or "-", its
//       options ("|"-joined, "-": none), its spoken name
//   node pdfjs_form.mjs FOLDER values FILE  page 1's widgets: index, value
//   node pdfjs_form.mjs FOLDER set IN OUT INDEX VALUE   page 1's widget
//       INDEX set to VALUE as a user sets it, the document saved as OUT
import { readFileSync, writeFileSync } from "node:fs";
import { pathToFileURL } from "node:url";

const [folder, command, file, ...rest] = process.argv.slice(2);
const pdfjs = await import(pathToFileURL(`${folder}/node_modules/pdfjs-dist/legacy/build/pdf.mjs`).href);
const doc = await pdfjs.getDocument({
    data: new Uint8Array(readFileSync(file)),
    verbosity: 0,
    standardFontDataUrl: `${folder}/node_modules/pdfjs-dist/standard_fonts/`,
}).promise;
const widgetsOf = async (number) =>
    (await (await doc.getPage(number)).getAnnotations()).filter((a) => a.subtype === "Widget");

if (command === "list") {
    for (let number = 1; number <= doc.numPages; ++number) {
        for (const a of await widgetsOf(number)) {
            const options = a.options ? a.options.map((o) => o.displayValue).join("|") : "-";
            console.log([number, a.fieldName, a.fieldType, a.combo ? "combo" : "-", options,
                a.alternativeText ?? ""].join("\t"));
        }
    }
} else if (command === "values") {
    (await widgetsOf(1)).forEach((a, index) => {
        const value = Array.isArray(a.fieldValue) ? (a.fieldValue[0] ?? "") : (a.fieldValue ?? "");
        console.log(`${index}\t${value}`);
    });
} else {
    const [out, index, value] = rest;
    const widget = (await widgetsOf(1))[Number(index)];
    doc.annotationStorage.setValue(widget.id, { value });
    writeFileSync(out, await doc.saveDocument());
}
