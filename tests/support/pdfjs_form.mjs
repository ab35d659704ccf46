// A PDF's widgets as pdf.js reads them, one a line, tab-separated: page,
// field name, field type, check box or not, a check box's on state as its
// looks name it and its state ("-": none).
//   node pdfjs_form.mjs PDFJS_FOLDER FILE
import { readFileSync } from "node:fs";
import { pathToFileURL } from "node:url";

const [folder, file] = process.argv.slice(2);
const pdfjs = await import(pathToFileURL(`${folder}/node_modules/pdfjs-dist/legacy/build/pdf.mjs`).href);
const doc = await pdfjs.getDocument({ data: new Uint8Array(readFileSync(file)), verbosity: 0 }).promise;
for (let number = 1; number <= doc.numPages; ++number) {
    const page = await doc.getPage(number);
    for (const a of await page.getAnnotations()) {
        if (a.subtype !== "Widget") continue;
        console.log([number, a.fieldName, a.fieldType, a.checkBox ? "check" : "-",
            a.checkBox ? `${a.exportValue}/${a.fieldValue}` : "-"].join("\t"));
    }
}
