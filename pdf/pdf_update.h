// The text of an incremental update to a finished PDF, handed on in blocks:
// the objects it replaces, the new ones numbered from the original's /Size
// on, and where each starts, for the update's cross-reference section.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace casepad {

struct UpdateWriter {
    const std::function<bool(std::string_view)>& emit;
    std::size_t offset;  // where out's first byte stands in the whole file
    long first_new;      // the original's /Size
    std::string out;
    bool ok = true;
    std::vector<std::size_t> new_offsets;                // of first_new, first_new + 1, ...
    std::vector<std::pair<long, std::size_t>> replaced;  // an original object's number, its new place
    // No line breaks inside "N 0 obj<<...>>endobj", as a form's thousands of
    // small objects make worth it; a stream's "endstream" then ends its line.
    bool compact = false;

    std::size_t at() const { return offset + out.size(); }
    // The first of `count` new object numbers; each must be written.
    long reserve(std::size_t count = 1) {
        const long first = first_new + static_cast<long>(new_offsets.size());
        new_offsets.resize(new_offsets.size() + count, 0);
        return first;
    }
    long next_free() const { return first_new + static_cast<long>(new_offsets.size()); }
    void begin_object(long number) {
        if (number >= first_new) {
            new_offsets[static_cast<std::size_t>(number - first_new)] = at();
        } else {
            replaced.emplace_back(number, at());
        }
        out += std::to_string(number);
        out += compact ? " 0 obj" : " 0 obj\n";
    }
    void end_object() {
        out += compact ? "endobj\n" : "\nendobj\n";
        flush(false);
    }
    void flush(bool always) {
        constexpr std::size_t BLOCK = 64 * 1024;
        if (ok && (always || out.size() >= BLOCK)) {
            ok = emit(out);
            offset += out.size();
            out.clear();
        }
    }
};

}  // namespace casepad
