// A stream sink that keeps what it is given, so tests and benchmarks can
// tell delivered bytes from those still in the stream's buffer.
#pragma once

#include <string>

#include "platform/report_stream.h"

namespace casepad::test {

struct MemorySink final : StreamSink {
    explicit MemorySink(std::string& out) : bytes(out) {}
    Check write(const std::uint8_t* data, std::size_t n) override {
        bytes.append(reinterpret_cast<const char*>(data), n);
        return true;
    }
    std::string& bytes;
};

// What the stream holds and has not yet delivered.
inline std::string buffered(const ReportStream* stream) {
    return std::string(reinterpret_cast<const char*>(stream->buffer.data()), stream->used);
}

}  // namespace casepad::test
