// The PDF rendition: the driver's bytes through the printer interpreter,
// each distinct page drawn once by cairo, the pages that repeat it sharing
// its content.
#include "pdf/pdf_output.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "platform/pdf_rendition.h"
#include "platform/text.h"
#include "pdf/hand_layout.h"
#include "pdf/page_placement.h"
#include "pdf/pdf_library.h"
#include "pdf/pdf_pages.h"
#include "pdf/pdf_paper.h"
#include "pdf/printer_language.h"

namespace casepad {

namespace {

constexpr const char* NO_FONT = "PDF output needs a monospaced font (fonts-dejavu-core)";
constexpr const char* NO_OUTPUT = "PDF output has nowhere to go";

// A line's baseline lies three quarters of the line below the line's top.
constexpr double POINTS_PER_DECIPOINT = 0.1;
constexpr double LINE_HEIGHT = LINE_PITCH * POINTS_PER_DECIPOINT;  // 12 points: 6 per inch
constexpr double BASELINE = LINE_HEIGHT * 0.75;
constexpr double COLUMN_WIDTH = COLUMN_PITCH * POINTS_PER_DECIPOINT;  // 7.2 points: 10 per inch
constexpr double FONT_SIZE = 12.0;                                    // its advance is 7.2 points: 10 per inch
constexpr double FULL_SIZE = 0.9999;
// Below this the notebook's characters are too small to write in.
constexpr double SMALLEST_SCALE = 0.5;
constexpr std::size_t OUTPUT_BLOCK = 64 * 1024;

// The font, found once: a monospaced face with every glyph of the PC's
// character set.
struct PdfFont {
    cairo_font_face_t* face = nullptr;
    cairo_scaled_font_t* scaled = nullptr;
    std::unordered_map<char32_t, unsigned long> glyphs;
};

bool font_covers_cp437(const PdfLibrary& lib, FcPattern* match) {
    FcCharSet* charset = nullptr;
    if (lib.FcPatternGetCharSet(match, FC_CHARSET, 0, &charset) != FcResultMatch) return false;
    for (int byte = 1; byte < 256; ++byte) {
        if (lib.FcCharSetHasChar(charset, cp437_to_unicode(static_cast<std::uint8_t>(byte))) == FcFalse) {
            return false;
        }
    }
    return true;
}

const PdfFont* load_font(const PdfLibrary& lib) {
    static PdfFont font;
    static const bool found = [&lib] {
        FcPattern* pattern = lib.FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans Mono:spacing=mono"));
        if (pattern == nullptr) return false;
        lib.FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        lib.FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = lib.FcFontMatch(nullptr, pattern, &result);
        lib.FcPatternDestroy(pattern);
        if (match == nullptr) return false;
        int spacing = 0;
        FcChar8* file = nullptr;
        const bool usable = lib.FcPatternGetInteger(match, FC_SPACING, 0, &spacing) == FcResultMatch &&
                            spacing == FC_MONO && lib.FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
                            font_covers_cp437(lib, match);
        if (!usable) {
            lib.FcPatternDestroy(match);
            return false;
        }
        // The face keeps the pattern.
        font.face = lib.cairo_ft_font_face_create_for_pattern(match);
        lib.FcPatternDestroy(match);
        cairo_matrix_t size;
        cairo_matrix_t identity;
        lib.cairo_matrix_init_scale(&size, FONT_SIZE, FONT_SIZE);
        lib.cairo_matrix_init_identity(&identity);
        cairo_font_options_t* options = lib.cairo_font_options_create();
        font.scaled = lib.cairo_scaled_font_create(font.face, &size, &identity, options);
        lib.cairo_font_options_destroy(options);
        if (lib.cairo_scaled_font_status(font.scaled) != CAIRO_STATUS_SUCCESS) return false;
        for (int byte = 0; byte < 256; ++byte) {
            const char32_t cp = cp437_to_unicode(static_cast<std::uint8_t>(byte));
            std::string utf8;
            append_utf8(utf8, cp);
            cairo_glyph_t* glyphs = nullptr;
            int count = 0;
            if (lib.cairo_scaled_font_text_to_glyphs(font.scaled, 0, 0, utf8.c_str(), -1, &glyphs, &count, nullptr,
                                                     nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
                count == 1) {
                font.glyphs[cp] = glyphs[0].index;
            }
            lib.cairo_glyph_free(glyphs);
        }
        return true;
    }();
    return found ? &font : nullptr;
}

// The libpaper name of a PCL page-size code; nullptr for the printer's own.
const char* pcl_paper_name(std::int16_t code) {
    switch (code) {
        case 1: return "executive";
        case 2: return "letter";
        case 3: return "legal";
        case 6: return "tabloid";
        case 25: return "a5";
        case 26: return "a4";
        case 27: return "a3";
        default: return nullptr;
    }
}

// What a page's characters cover, in points of the page.
InkBox ink_of(const PrintedPage& page) {
    InkBox ink;
    if (page.glyphs.empty()) return ink;
    ink.left = ink.top = 1e9;
    ink.right = ink.bottom = -1e9;
    for (const PrintedGlyph& g : page.glyphs) {
        ink.left = std::min(ink.left, g.column * COLUMN_WIDTH);
        ink.right = std::max(ink.right, (g.column + 1) * COLUMN_WIDTH);
        ink.top = std::min(ink.top, g.y * POINTS_PER_DECIPOINT);
        ink.bottom = std::max(ink.bottom, g.y * POINTS_PER_DECIPOINT + LINE_HEIGHT);
    }
    return ink;
}

std::size_t page_hash(const PrintedPage& page) {
    std::size_t h = 1469598103934665603ull ^ static_cast<std::size_t>(page.paper);
    for (const PrintedGlyph& g : page.glyphs) {
        h = (h ^ static_cast<std::size_t>(g.y)) * 1099511628211ull;
        h = (h ^ static_cast<std::size_t>(g.column)) * 1099511628211ull;
        h = (h ^ static_cast<std::size_t>(g.code_point)) * 1099511628211ull;
    }
    return h;
}

// zlib's deflate of `in` onto `out`, when zlib is there.
Deflate deflate_with(const PdfLibrary& lib) {
    if (!lib.has_zlib) return {};
    return [&lib](std::string_view in, std::string& out) {
        uLongf size = lib.compressBound(static_cast<uLong>(in.size()));
        out.resize(size);
        const int status = lib.compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                                         reinterpret_cast<const Bytef*>(in.data()), static_cast<uLong>(in.size()), 9);
        out.resize(status == Z_OK ? size : 0);
        return status == Z_OK;
    };
}

cairo_status_t append_output(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

struct PdfSink final : StreamSink {
    PdfSink(std::unique_ptr<StreamSink> output, const PrintRequest& request, SheetChoice sheet,
            const PdfLibrary& library, const PdfFont& pdf_font)
        : out(std::move(output)),
          lib(library),
          font(pdf_font),
          title(request.title),
          form(request.form),
          form_marks(request.form_marks),
          hand(request.hand),
          own_sheet(std::move(sheet)) {
        printer = printer_start(request.language,
                                static_cast<std::int32_t>(own_sheet.paper.height / POINTS_PER_DECIPOINT + 0.5));
        page_start = printer;
    }

    Check write(const std::uint8_t* data, std::size_t n) override {
        // A hand form is drawn from its lists: of the bytes only the page ends count.
        if (hand) return true;
        while (n > 0) {
            end_pages_due();
            const std::size_t room =
                page_ends.empty() ? n : static_cast<std::size_t>(std::min<std::uint64_t>(n, page_ends.front() - fed));
            std::size_t used = repeating ? repeat(data, room) : 0;
            if (used == 0) used = interpret(data, room);
            fed += used;
            data += used;
            n -= used;
        }
        end_pages_due();
        return true;
    }

    void end_page(std::uint64_t after) override {
        if (hand) {
            // The same end told twice (the Screen's prompt, then the run) is one page.
            if (after > hand_end) ++hand_pages;
            hand_end = std::max(hand_end, after);
            return;
        }
        page_ends.push_back(after);
        end_pages_due();
    }

    Check close() override {
        stop_repeating();
        // A page end past the bytes that arrived: the page ends with them.
        if (!page_ends.empty()) printer_end_page(printer);
        page_ends.clear();
        printer_finish(printer);
        take_pages();
        const bool written = write_document();
        const Check closed = out->close();
        if (!written) return {false, std::move(delivery_failure)};
        return closed;
    }

    // The document's receiver decides what a failure leaves (a cancelled
    // job: nothing) and says why it failed.
    bool discards_on_failure() const override { return out->discards_on_failure(); }
    OutputKept kept(std::uint64_t taken) const override {
        OutputKept kept = StreamSink::kept(taken);
        OutputKept inner = out->kept(0);
        kept.why = std::move(inner.why);
        kept.notice = std::move(inner.notice);
        return kept;
    }

private:
    // The page that the printer printed last, when it left the printer in
    // the state it found it in: the same bytes again make the same page, so
    // they need only be compared, not interpreted.  That is every page of a
    // run after the first two.
    struct RepeatingPage {
        std::string bytes;
        std::uint32_t page;  // its distinct page
        bool ends_at_mark;   // ended by a page end told, not by a byte
    };

    // Up to one page of bytes through the printer.
    std::size_t interpret(const std::uint8_t* data, std::size_t n) {
        const std::size_t used = printer_feed_page(printer, data, n);
        page_bytes.append(reinterpret_cast<const char*>(data), used);
        if (!printer.done.empty()) page_done(true);
        return used;
    }

    // Bytes that go on repeating the last page: how many; 0 when they do not.
    std::size_t repeat(const std::uint8_t* data, std::size_t n) {
        const std::string& bytes = repeating->bytes;
        const std::size_t k = std::min(n, bytes.size() - matched);
        if (std::memcmp(data, bytes.data() + matched, k) != 0) {
            stop_repeating();
            return 0;
        }
        if (matched + k < bytes.size()) {
            matched += k;
            return k;
        }
        // The page ends here: with its last byte, or where a page end is
        // told for just this place.  Otherwise the printer reads on.
        const std::uint64_t end = fed + k;
        const bool marked = !page_ends.empty() && page_ends.front() == end;
        if (repeating->ends_at_mark && !marked) {
            stop_repeating();
            return 0;
        }
        if (marked && repeating->ends_at_mark) page_ends.pop_front();
        order.push_back(repeating->page);
        matched = 0;
        return k;
    }

    // The printer gets the bytes held back as a repeat that did not finish.
    void stop_repeating() {
        if (!repeating) return;
        const std::string held = repeating->bytes.substr(0, matched);
        repeating.reset();
        matched = 0;
        const auto* data = reinterpret_cast<const std::uint8_t*>(held.data());
        for (std::size_t at = 0; at < held.size();) at += interpret(data + at, held.size() - at);
    }

    void page_done(bool ended_by_a_byte) {
        const bool one_page = printer.done.size() == 1;
        take_pages();
        repeating.reset();
        if (one_page && same_state(page_start, printer)) {
            repeating = RepeatingPage{std::move(page_bytes), order.back(), !ended_by_a_byte};
            matched = 0;
        }
        page_start = printer;
        page_bytes.clear();
    }

    void end_pages_due() {
        while (!page_ends.empty() && page_ends.front() <= fed) {
            stop_repeating();
            printer_end_page(printer);
            page_ends.pop_front();
            if (!printer.done.empty()) page_done(false);
        }
    }

    void take_pages() {
        for (PrintedPage& page : printer.done) {
            const std::size_t h = page_hash(page);
            auto [first, last] = by_hash.equal_range(h);
            auto same = std::find_if(first, last, [&](const auto& entry) { return distinct[entry.second] == page; });
            if (same != last) {
                order.push_back(same->second);
            } else {
                order.push_back(static_cast<std::uint32_t>(distinct.size()));
                by_hash.emplace(h, static_cast<std::uint32_t>(distinct.size()));
                distinct.push_back(std::move(page));
            }
        }
        printer.done.clear();
    }

    // The chosen sheet, else the one a PCL page asks for, else the system's.
    Paper paper_of(const PrintedPage& page) const {
        const char* name = own_sheet.chosen ? nullptr : pcl_paper_name(page.paper);
        const std::optional<Paper> asked = name != nullptr ? named_paper(&lib, name) : std::nullopt;
        return printable_paper(asked ? *asked : own_sheet.paper);
    }

    // The page's sheet and its place there.  A destination's printable
    // area that holds the ink only below half its size is no room to print
    // in: the system's paper with a laser printer's edges instead, where that
    // holds it larger (`cramped` then names the sheet given up).  A sheet
    // without such margins (A6, a roll) is scaled to fit as it is.
    struct SheetPlace {
        Paper paper;
        Placement place;
        std::optional<Paper> cramped;
    };
    SheetPlace sheet_of(const PrintedPage& page) const {
        const Paper paper = paper_of(page);
        const Placement place = place_page(paper, ink_of(page));
        if (place.scale >= SMALLEST_SCALE || !own_sheet.paper.margins_known) return {paper, place, std::nullopt};
        const Paper roomy = printable_paper(system_paper(&lib));
        const Placement roomy_place = place_page(roomy, ink_of(page));
        // A small system paper is no better: the page scaled to fit it.
        if (roomy_place.scale <= place.scale + 0.01) return {paper, place, std::nullopt};
        return {roomy, roomy_place, paper};
    }

    // cairo's PDF surface writing into `document`, with the run's metadata.
    cairo_surface_t* document_surface(std::string& document, double width, double height) const {
        cairo_surface_t* surface = lib.cairo_pdf_surface_create_for_stream(append_output, &document, width, height);
        if (!title.empty()) lib.cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title.c_str());
        lib.cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "casepad " CASEPAD_VERSION);
        return surface;
    }

    // Ends the document and lets go of cairo's objects; whether all was
    // drawn and written.
    bool finish_document(cairo_t* cr, cairo_surface_t* surface) const {
        const bool drawn = lib.cairo_status(cr) == CAIRO_STATUS_SUCCESS;
        lib.cairo_destroy(cr);
        lib.cairo_surface_finish(surface);
        const bool finished = lib.cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
        lib.cairo_surface_destroy(surface);
        return drawn && finished;
    }

    // cairo's document of the given pages, in memory.
    bool render(const std::vector<std::uint32_t>& pages, std::string& document) {
        const Paper first = sheet_of(pages.empty() ? PrintedPage{} : distinct[pages.front()]).paper;
        cairo_surface_t* surface = document_surface(document, first.width, first.height);
        cairo_t* cr = lib.cairo_create(surface);
        std::vector<cairo_glyph_t> glyphs;
        for (const std::uint32_t index : pages) {
            const PrintedPage& page = distinct[index];
            const SheetPlace sheet = sheet_of(page);
            const Paper& paper = sheet.paper;
            const Placement& place = sheet.place;
            if (sheet.cramped && notice.empty()) {
                notice = "the printable area of " + paper_display_name(*sheet.cramped) +
                         " is too small for the page: printed on " + paper_display_name(paper) +
                         " with margins of its own";
            }
            if (place.scale < FULL_SIZE && notice.empty()) notice = "page scaled to fit " + paper_display_name(paper);
            lib.cairo_pdf_surface_set_size(surface, paper.width, paper.height);
            lib.cairo_save(cr);
            lib.cairo_translate(cr, place.x0, place.y0);
            if (place.scale < FULL_SIZE) lib.cairo_scale(cr, place.scale, place.scale);
            lib.cairo_set_scaled_font(cr, font.scaled);
            lib.cairo_set_source_rgb(cr, 0, 0, 0);
            glyphs.clear();
            for (const PrintedGlyph& g : page.glyphs) {
                const auto found = font.glyphs.find(g.code_point);
                if (found == font.glyphs.end()) continue;
                glyphs.push_back(
                    cairo_glyph_t{found->second, g.column * COLUMN_WIDTH, g.y * POINTS_PER_DECIPOINT + BASELINE});
            }
            if (!glyphs.empty()) lib.cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
            lib.cairo_restore(cr);
            lib.cairo_show_page(cr);
        }
        return finish_document(cr, surface);
    }

    bool deliver(std::string_view bytes) {
        while (!bytes.empty()) {
            const std::size_t n = std::min(bytes.size(), OUTPUT_BLOCK);
            if (Check sent = out->write(reinterpret_cast<const std::uint8_t*>(bytes.data()), n); !sent) {
                delivery_failure = std::move(sent.why);
                return false;
            }
            bytes.remove_prefix(n);
        }
        return true;
    }

    // Each field's rectangle on each distinct page: its cell of the page's
    // character grid, where render placed the grid.
    std::vector<std::vector<FieldRect>> field_rects() const {
        std::vector<std::vector<FieldRect>> rects;
        for (const PrintedPage& page : distinct) {
            const SheetPlace sheet = sheet_of(page);
            const Paper& paper = sheet.paper;
            const Placement& place = sheet.place;
            const double scale = place.scale < FULL_SIZE ? place.scale : 1.0;
            const GridPlace grid{place.x0, paper.height - (place.y0 + scale * page.first_line * POINTS_PER_DECIPOINT),
                                 COLUMN_WIDTH * scale, LINE_HEIGHT * scale};
            std::vector<FieldRect>& of_page = rects.emplace_back();
            for (const FormField& field : form) of_page.push_back(field_rect(field, grid));
        }
        return rects;
    }

    // cairo's document of the hand form's one page, every cell's box and
    // every text drawn as the layout placed them.
    bool render_hand(const HandLayout& layout, std::string& document) {
        cairo_surface_t* surface = document_surface(document, layout.width, layout.height);
        cairo_t* cr = lib.cairo_create(surface);
        lib.cairo_set_source_rgb(cr, 0, 0, 0);
        lib.cairo_set_line_width(cr, 1);
        for (const FieldRect& box : layout.boxes) {
            lib.cairo_rectangle(cr, box.left, box.top, box.right - box.left, box.bottom - box.top);
        }
        lib.cairo_stroke(cr);
        lib.cairo_set_scaled_font(cr, font.scaled);
        std::vector<cairo_glyph_t> glyphs;
        for (const HandText& text : layout.texts) {
            glyphs.clear();
            for (std::size_t k = 0; k < text.text.size(); ++k) {
                const auto found = font.glyphs.find(text.text[k]);
                if (found != font.glyphs.end()) glyphs.push_back({found->second, k * COLUMN_WIDTH, 0});
            }
            lib.cairo_save(cr);
            lib.cairo_translate(cr, text.x, text.baseline);
            lib.cairo_scale(cr, text.size / FONT_SIZE, text.size / FONT_SIZE);
            if (!glyphs.empty()) lib.cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
            lib.cairo_restore(cr);
        }
        lib.cairo_show_page(cr);
        return finish_document(cr, surface);
    }

    // The hand form: its page drawn once, shown for each game of each page
    // the bytes printed, every showing with its fields.
    bool write_hand_document() {
        const HandLayout layout = lay_out_hand(*hand);
        std::string document;
        if (!render_hand(layout, document)) return false;
        const std::vector<std::uint32_t> shown(hand_pages * static_cast<std::size_t>(hand->pages_per_page), 0);
        const PageForm fields{&layout.fields, &form_marks, {layout.rects}, deflate_with(lib)};
        set_pdf_notice({});
        const int filled = repeat_pages(document, shown, [this](std::string_view bytes) { return deliver(bytes); },
                                        &fields);
        if (filled >= 0) return filled == 1;
        set_pdf_notice("the form's fields could not be added");
        return deliver(document);
    }

    bool write_document() {
        // No page, no document: readers refuse a PDF without pages.
        if (hand) return hand_pages == 0 || write_hand_document();
        if (order.empty()) return true;
        std::vector<std::uint32_t> each(distinct.size());
        for (std::size_t i = 0; i < each.size(); ++i) each[i] = static_cast<std::uint32_t>(i);
        std::string document;
        if (!render(each, document)) return false;
        const auto emit = [this](std::string_view bytes) { return deliver(bytes); };
        if (!form.empty()) {
            const PageForm fields{&form, &form_marks, field_rects(), deflate_with(lib)};
            const int filled = repeat_pages(document, order, emit, &fields);
            if (filled >= 0) {
                set_pdf_notice(notice);
                return filled == 1;
            }
            if (notice.empty()) notice = "the form's fields could not be added";
        }
        set_pdf_notice(notice);
        // No page repeated: cairo's file is the whole of it.
        if (order == each) return deliver(document);
        const int repeated = repeat_pages(document, order, emit);
        if (repeated >= 0) return repeated == 1;
        // A cairo that lays its file out otherwise: every page drawn again.
        document.clear();
        return render(order, document) && deliver(document);
    }

    std::unique_ptr<StreamSink> out;
    Reason delivery_failure;  // why the document's receiver took no more
    const PdfLibrary& lib;
    const PdfFont& font;
    const std::string title;
    const std::vector<FormField> form;
    const std::vector<std::string> form_marks;
    const std::optional<HandForm> hand;
    const SheetChoice own_sheet;
    PrinterState printer;
    PrinterState page_start;  // the printer as the page being printed began
    std::string page_bytes;   // that page's bytes so far
    std::optional<RepeatingPage> repeating;
    std::size_t matched = 0;              // of its bytes seen again, held back from the printer
    std::uint64_t fed = 0;                // bytes taken in
    std::deque<std::uint64_t> page_ends;  // where pages end that no byte ends
    std::vector<PrintedPage> distinct;
    std::unordered_multimap<std::size_t, std::uint32_t> by_hash;
    std::vector<std::uint32_t> order;  // the distinct page of each page
    std::size_t hand_pages = 0;        // a hand form's pages: the ends told
    std::uint64_t hand_end = 0;        // where the last of them ended
    std::string notice;                // for the user, once
};

}  // namespace

namespace {

// A library's complaint may be none.
Reason because(const char* text) { return {.text = text != nullptr ? text : ""}; }

}  // namespace

Check pdf_output_available() {
    const PdfLibrary* lib = pdf_library();
    if (lib != nullptr && load_font(*lib) != nullptr) return true;
    return {false, because(lib == nullptr ? pdf_library_complaint() : NO_FONT)};
}

Check pdf_output_paper_known(std::string_view name) {
    PrintRequest request;
    request.paper = name;
    std::string refusal;
    if (choose_sheet(pdf_library(), request, nullptr, refusal).has_value()) return true;
    return {false, {.text = std::move(refusal)}};
}

SinkResult make_pdf_sink(std::unique_ptr<StreamSink> out, const PrintRequest& request, const Paper* paper) {
    const PdfLibrary* lib = pdf_library();
    const PdfFont* font = lib != nullptr ? load_font(*lib) : nullptr;
    if (font == nullptr || out == nullptr) {
        return {nullptr, because(lib == nullptr ? pdf_library_complaint() : font == nullptr ? NO_FONT : NO_OUTPUT)};
    }
    set_pdf_notice({});
    std::string refusal;
    std::optional<SheetChoice> sheet = choose_sheet(lib, request, paper, refusal);
    if (!sheet) return {nullptr, {.text = std::move(refusal)}};
    return std::make_unique<PdfSink>(std::move(out), request, std::move(*sheet), *lib, *font);
}

}  // namespace casepad
