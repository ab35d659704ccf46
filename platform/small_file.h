// The start of a small settings file (libpaper's, CUPS's lpoptions), read so
// that no file can hold the program: opened without blocking, read only
// when it is a regular file, never past a limit.
#pragma once

#include <cstddef>
#include <string>

namespace casepad {

// At most `limit` bytes of the file at path; empty when it is missing,
// unreadable or not a regular file (a FIFO, a device, a folder).
std::string regular_file_start(const std::string& path, std::size_t limit);

}  // namespace casepad
