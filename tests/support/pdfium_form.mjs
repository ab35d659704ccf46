// A PDF's form through PDFium (Chromium's and Chrome's reader, as npm's
// @embedpdf/pdfium builds it), with its form-fill API as a viewer drives it.
//   node pdfium_form.mjs FOLDER set IN OUT INDEX VALUE   a tap on page 1's
//       widget INDEX, VALUE picked from its list or typed into it, saved as OUT
//   node pdfium_form.mjs FOLDER values FILE   page 1's widgets: index, value
import { readFileSync, writeFileSync } from "node:fs";
import { pathToFileURL } from "node:url";

const [folder, command, input, ...rest] = process.argv.slice(2);
const base = `${folder}/node_modules/@embedpdf/pdfium/dist`;
const { init } = await import(pathToFileURL(`${base}/index.js`).href);
const m = await init({ wasmBinary: readFileSync(`${base}/pdfium.wasm`) });
const { malloc, free } = m.pdfium.wasmExports;
m.PDFiumExt_Init();

const bytes = readFileSync(input);
const data = malloc(bytes.length);
m.pdfium.HEAPU8.set(bytes, data);
const doc = m.FPDF_LoadMemDocument(data, bytes.length, "");
if (!doc) throw new Error(`PDFium could not open ${input}`);
const form = m.PDFiumExt_InitFormFillEnvironment(doc, m.PDFiumExt_OpenFormFillInfo());
const page = m.FPDF_LoadPage(doc, 0);
m.FORM_OnAfterLoadPage(page, form);

// A string PDFium hands back as UTF-16 into a buffer the caller sizes.
const text = (call) => {
    const size = call(0, 0);
    const buffer = malloc(size);
    call(buffer, size);
    const value = m.pdfium.UTF16ToString(buffer);
    free(buffer);
    return value;
};

if (command === "values") {
    for (let index = 0; index < m.FPDFPage_GetAnnotCount(page); ++index) {
        const annot = m.FPDFPage_GetAnnot(page, index);
        console.log(`${index}\t${text((b, n) => m.FPDFAnnot_GetFormFieldValue(form, annot, b, n))}`);
        m.FPDFPage_CloseAnnot(annot);
    }
    process.exit(0);
}

const [output, index, value] = rest;
const annot = m.FPDFPage_GetAnnot(page, Number(index));
const rect = malloc(16);
m.FPDFAnnot_GetRect(annot, rect);
const edge = (k) => m.pdfium.getValue(rect + 4 * k, "float");
const [x, y] = [(edge(0) + edge(2)) / 2, (edge(1) + edge(3)) / 2];
m.FORM_OnLButtonDown(form, page, 0, x, y);
m.FORM_OnLButtonUp(form, page, 0, x, y);
const COMBO_BOX = 4;
if (m.FPDFAnnot_GetFormFieldType(form, annot) === COMBO_BOX) {
    let picked = -1;
    for (let i = 0; i < m.FPDFAnnot_GetOptionCount(form, annot); ++i) {
        if (text((b, n) => m.FPDFAnnot_GetOptionLabel(form, annot, i, b, n)) === value) picked = i;
    }
    if (picked < 0) throw new Error(`no option ${value}`);
    m.FORM_SetIndexSelected(form, page, picked, true);
} else {
    m.FORM_SelectAllText(form, page);
    const typed = malloc(2 * value.length + 2);
    m.pdfium.stringToUTF16(value, typed, 2 * value.length + 2);
    m.FORM_ReplaceSelection(form, page, typed);
}
m.FORM_ForceToKillFocus(form);
m.FPDFPage_CloseAnnot(annot);
m.FORM_OnBeforeClosePage(page, form);
m.FPDF_ClosePage(page);
const writer = m.PDFiumExt_OpenFileWriter();
if (!m.PDFiumExt_SaveAsCopy(doc, writer)) throw new Error("PDFium could not save");
const size = m.PDFiumExt_GetFileWriterSize(writer);
const saved = malloc(size);
m.PDFiumExt_GetFileWriterData(writer, saved, size);
writeFileSync(output, Buffer.from(m.pdfium.HEAPU8.slice(saved, saved + size)));
m.PDFiumExt_CloseFileWriter(writer);
