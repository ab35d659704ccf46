// The sinks a report stream writes to on this machine: the console, drawn
// into the screen model, and file descriptors (disk files, device nodes),
// with the streams opened over them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/print_request.h"
#include "platform/reason.h"
#include "platform/replaced_file.h"
#include "platform/report_stream.h"

namespace casepad {

// A disk file's buffer.  A page-end flush makes a printer print the page; a
// file gains nothing from a write per page, so its bytes go out in blocks.
inline constexpr std::size_t DISK_FILE_BUFFER_SIZE = 64 * 1024;

// The console output stream: the program's standard output, drawn into the
// screen model.  Never closed.
ReportStream* console_stream();

// How a descriptor's sink waits for an output that takes nothing yet.  It
// never ends the program itself: a signal ends its wait, and the stream
// acts on it once the sink has returned.
enum class FdPolicy : std::uint8_t {
    // A printer, a FIFO, a disk file: waits in slices, showing the screen.
    // Once a signal waits, what is left of a write is kept for the exit,
    // which gives up on an output that takes nothing for 0.4 s or has not
    // taken all within a second.
    device,
    // The PDF's file, written as the stream closes (perhaps by the exit):
    // it writes on while a signal waits, giving up only on a file that takes
    // nothing for 0.4 s then.
    rendition,
};

// A disk file opened for writing ("w"): created when missing; a regular
// file's name gets the new file when it closes whole (platform/replaced_file.h).
// None when it cannot be opened, with the system's error (and, where it
// alone would mislead, a short reason for the user).
OpenResult stream_open_file(const char* path);
// Why a ReplacedFile's open() has just failed: its refusal, and errno.
Reason open_refusal(const ReplacedFile& file);
// A stream over an open descriptor, which the stream then owns.
ReportStream* stream_open_fd(int fd);
// The sink behind stream_open_fd: writes to the descriptor and closes it at the end.
std::unique_ptr<StreamSink> make_fd_sink(int fd, FdPolicy policy = FdPolicy::device);

// What a disk file holds: bytes, of which a part is still a part (a
// printer's); or a document (a PDF) that is whole or nothing, so that one
// cut short or without a byte leaves no file.
enum class FileContent : std::uint8_t { bytes, document };
// The sink of a disk file whose bytes `output` writes into it: at the close
// the file takes its name when every write and the close went well, and is
// removed (or, written in place, emptied or left) otherwise.
std::unique_ptr<StreamSink> make_disk_file_sink(std::unique_ptr<StreamSink> output, ReplacedFile file,
                                                FileContent content);

// How the machine opens the Disk File for the run that `request` describes:
// by default stream_open_file; the program's opener (pdf/pdf_disk_file.h,
// installed by app/) makes a PDF of a name ending in ".pdf", and the web
// page's opener (web/web_page_file.h) the notebook page for a browser of a
// name ending in ".html" or ".htm".  A refusal
// gives its reason: a short text for the user, or the system's error.
using DiskFileOpener = OpenResult (*)(const char* path, const PrintRequest& request);
OpenResult disk_file_open(const char* path, const PrintRequest& request);

}  // namespace casepad
