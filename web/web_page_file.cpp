#include "web/web_page_file.h"

#include <memory>
#include <string>
#include <utility>

#include "platform/program_exit.h"
#include "platform/replaced_file.h"
#include "platform/stream_sinks.h"
#include "web/page_text.h"

namespace casepad {

namespace {

// The page does not come from the printer's bytes: they are taken and let
// go, and the page is written at the close of a run that ended well.
struct WebPageSink final : StreamSink {
    WebPageSink(std::unique_ptr<StreamSink> into, std::string text) : out(std::move(into)), page(std::move(text)) {}

    Check write(const std::uint8_t* /*data*/, std::size_t /*n*/) override { return true; }
    Check close() override {
        // At a signal's exit the run did not end: no page, the old file stays.
        const Check written = program_exiting()
                                  ? Check{false, {}}
                                  : out->write(reinterpret_cast<const std::uint8_t*>(page.data()), page.size());
        const Check closed = out->close();
        if (!written) return written;
        return closed;
    }
    OutputKept kept(std::uint64_t taken) const override {
        OutputKept kept = StreamSink::kept(taken);
        kept.why = out->kept(0).why;
        return kept;
    }

    std::unique_ptr<StreamSink> out;
    std::string page;
};

}  // namespace

OpenResult open_web_page_file(const char* path, const PrintRequest& request) {
    ReplacedFile file;
    if (!file.open(path, InPlace::written_over)) return {nullptr, open_refusal(file)};
    auto sink = std::make_unique<WebPageSink>(make_fd_sink(file.take_descriptor(), FdPolicy::rendition),
                                              web_page(request.notebook ? request.notebook() : WebNotebook{}));
    return stream_open(make_disk_file_sink(std::move(sink), std::move(file), FileContent::document));
}

}  // namespace casepad
