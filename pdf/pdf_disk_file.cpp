#include "pdf/pdf_disk_file.h"

#include "pdf/pdf_output.h"
#include "platform/replaced_file.h"
#include "platform/stream_sinks.h"
#include "platform/text.h"

namespace casepad {

namespace {

Reason unavailable(Reason why) {
    if (why.text.empty()) why.text = "PDF output unavailable";
    return why;
}

}  // namespace

OpenResult open_disk_file(const char* path, const PrintRequest& request) {
    if (path == nullptr || !is_pdf_name(path)) return stream_open_file(path);
    // Before the file is touched: a PDF that cannot be made leaves no file.
    Check available = pdf_output_available();
    if (!available.value) return {nullptr, unavailable(std::move(available.why))};
    // As for any disk file: a regular file takes the name only when its PDF
    // is whole, and a run without pages leaves what the name had (written in
    // place too: the PDF's bytes come only at the end).  Its descriptor stays
    // non-blocking: the file's writer waits in poll(), so that a write never
    // blocks past a signal.
    ReplacedFile file;
    if (!file.open(path, InPlace::written_over)) return {nullptr, open_refusal(file)};
    SinkResult pdf = make_pdf_sink(make_fd_sink(file.take_descriptor(), FdPolicy::rendition), request, nullptr);
    if (pdf.value == nullptr) return {nullptr, unavailable(std::move(pdf.why))};  // the file's temporary goes with it
    ReportStream* stream =
        stream_open(make_disk_file_sink(std::move(pdf.value), std::move(file), FileContent::document));
    // Page ends need not reach the renderer one by one.
    stream->buffer.resize(DISK_FILE_BUFFER_SIZE);
    stream->holds_flushes = true;
    return stream;
}

}  // namespace casepad
