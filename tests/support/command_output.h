// The standard output of one of a test's own fixed command lines (pdfinfo,
// pdftotext, lpstat ...), read whole through a pipe.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace casepad::test {

// What the command wrote, and with `ok`, whether it exited with 0.
inline std::string command_output(const std::string& command, bool* ok = nullptr) {
    std::string out;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (ok != nullptr) *ok = false;
    if (pipe == nullptr) return out;
    char chunk[4096];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, n);
    const int status = ::pclose(pipe);
    if (ok != nullptr) *ok = status == 0;
    return out;
}

// Whether `name` is a command on PATH, for a test to skip with a reason.
inline bool have_tool(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace casepad::test
