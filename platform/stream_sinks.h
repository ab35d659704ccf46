// The sinks a report stream writes to on this machine: the console, drawn
// into the screen model, and file descriptors (disk files, device nodes),
// with the streams opened over them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/print_request.h"
#include "platform/report_stream.h"

namespace casepad {

// A disk file's buffer.  A page-end flush makes a printer print the page; a
// file gains nothing from a write per page, so its bytes go out in blocks.
inline constexpr std::size_t DISK_FILE_BUFFER_SIZE = 64 * 1024;

// The console output stream: the program's standard output, drawn into the
// screen model.  Never closed.
ReportStream* console_stream();

// A disk file opened for writing ("w"): created when missing, emptied when
// present.  nullptr when it cannot be opened.
ReportStream* stream_open_file(const char* path);
// A stream over an open descriptor, which the stream then owns.
ReportStream* stream_open_fd(int fd);
// The sink behind stream_open_fd: writes to the descriptor (waiting out a
// slow device, noting signals) and closes it at the end.
std::unique_ptr<StreamSink> make_fd_sink(int fd);

// How the machine opens the Disk File for the run that `request` describes:
// by default stream_open_file; the program's opener (pdf/pdf_disk_file.h,
// installed by app/) makes a PDF of a name ending in ".pdf".  A refusal may leave a short reason for the user in *why.
using DiskFileOpener = ReportStream* (*)(const char* path, const PrintRequest& request, const char** why);
void set_disk_file_opener(DiskFileOpener opener);  // nullptr: stream_open_file
ReportStream* disk_file_open(const char* path, const PrintRequest& request, const char** why);

}  // namespace casepad
