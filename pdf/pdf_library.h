// cairo, fontconfig, libpaper and zlib, loaded the first time a PDF is made rather
// than at program start: together they bring a dozen shared libraries, and
// most runs never make a PDF.
#pragma once

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <paper.h>
#include <zlib.h>

namespace casepad {

#define CASEPAD_CAIRO_FUNCTIONS(X)                                                                                    \
    X(cairo_create)                                                                                                   \
    X(cairo_destroy)                                                                                                  \
    X(cairo_font_face_destroy)                                                                                        \
    X(cairo_ft_font_face_create_for_pattern) X(cairo_glyph_free) X(cairo_identity_matrix)                             \
        X(cairo_pdf_surface_create_for_stream) X(cairo_pdf_surface_restrict_to_version) X(cairo_pdf_surface_set_size) \
            X(cairo_scaled_font_create) X(cairo_scaled_font_destroy) X(cairo_scaled_font_status)                      \
                X(cairo_scaled_font_text_to_glyphs) X(cairo_font_options_create) X(cairo_font_options_destroy)        \
                    X(cairo_matrix_init_scale) X(cairo_matrix_init_identity) X(cairo_set_scaled_font)                 \
                        X(cairo_set_source_rgb) X(cairo_show_glyphs) X(cairo_show_page) X(cairo_status)               \
                            X(cairo_surface_destroy) X(cairo_surface_finish) X(cairo_surface_status) X(cairo_save)    \
                                X(cairo_restore) X(cairo_translate) X(cairo_scale) X(cairo_pdf_surface_set_metadata)  \
                                    X(cairo_rectangle) X(cairo_set_line_width) X(cairo_stroke)

#define CASEPAD_FONTCONFIG_FUNCTIONS(X)                                                             \
    X(FcCharSetHasChar)                                                                             \
    X(FcConfigSubstitute)                                                                           \
    X(FcDefaultSubstitute)                                                                          \
    X(FcFontMatch) X(FcNameParse) X(FcPatternDestroy) X(FcPatternGetCharSet) X(FcPatternGetInteger) \
        X(FcPatternGetString)

#define CASEPAD_PAPER_FUNCTIONS(X) \
    X(paperinit)                   \
    X(paperdone)                   \
    X(systempapername)             \
    X(defaultpapername) X(paperinfo) X(paperpswidth) X(paperpsheight) X(papername) X(systempapersizefile)

// zlib, which cairo brings in anyway: the form's objects compressed.
#define CASEPAD_ZLIB_FUNCTIONS(X) \
    X(compress2)                  \
    X(compressBound)

struct PdfLibrary {
#define CASEPAD_PDF_POINTER(name) decltype(&::name) name = nullptr;
    CASEPAD_CAIRO_FUNCTIONS(CASEPAD_PDF_POINTER)
    CASEPAD_FONTCONFIG_FUNCTIONS(CASEPAD_PDF_POINTER)
    CASEPAD_PAPER_FUNCTIONS(CASEPAD_PDF_POINTER)
    CASEPAD_ZLIB_FUNCTIONS(CASEPAD_PDF_POINTER)
#undef CASEPAD_PDF_POINTER
    bool has_paper = false;  // without libpaper the paper is Letter
    bool has_zlib = false;   // without zlib a form's objects are not compressed
};

// Loaded on the first call and kept for the program; nullptr when cairo or
// fontconfig cannot be loaded or lacks a function.
const PdfLibrary* pdf_library();
// Then the words for the user: not found, too little memory to load it, ...;
// nullptr when the library is loaded.
const char* pdf_library_complaint();

}  // namespace casepad
