// The text of an incremental update to a finished PDF, handed on in blocks:
// the objects it replaces, the new ones numbered from the original's /Size
// on, and where each starts, for the update's cross-reference section.
// Given a way to compress, the new objects that are not streams go into
// compressed object streams, as a form's thousands of small objects make
// worth it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace casepad {

// `in` deflated (zlib's format) onto `out`; false when it cannot be.
using Deflate = std::function<bool(std::string_view in, std::string& out)>;

struct UpdateWriter {
    static constexpr std::uint32_t UNPACKED = UINT32_MAX;
    static constexpr std::size_t PACK_OBJECTS = 200;

    const std::function<bool(std::string_view)>& emit;
    std::size_t offset;  // where out's first byte stands in the whole file
    long first_new;      // the original's /Size
    std::string out{};
    bool ok = true;
    std::vector<std::size_t> new_offsets{};              // of first_new, first_new + 1, ...; packed: its stream's number
    std::vector<std::uint32_t> new_index{};              // packed: its place in its stream, else UNPACKED
    std::vector<std::pair<long, std::size_t>> replaced{};// an original object's number, its new place
    // No line breaks inside "N 0 obj<<...>>endobj", as a form's thousands of
    // small objects make worth it; a stream's "endstream" then ends its line.
    bool compact = false;
    Deflate deflate{};// empty: every object written as it is

    std::size_t at() const { return offset + out.size(); }
    // The first of `count` new object numbers; each must be written.
    long reserve(std::size_t count = 1) {
        const long first = first_new + static_cast<long>(new_offsets.size());
        new_offsets.resize(new_offsets.size() + count, 0);
        new_index.resize(new_offsets.size(), UNPACKED);
        return first;
    }
    long next_free() const { return first_new + static_cast<long>(new_offsets.size()); }
    // A stream cannot be packed into an object stream.
    void begin_object(long number, bool stream = false) {
        if (deflate && !stream && number >= first_new) {
            packing = number;
            std::swap(out, held);
            return;
        }
        if (number >= first_new) {
            new_offsets[static_cast<std::size_t>(number - first_new)] = at();
        } else {
            replaced.emplace_back(number, at());
        }
        out += std::to_string(number);
        out += compact ? " 0 obj" : " 0 obj\n";
    }
    void end_object() {
        if (packing >= 0) {
            end_packed();
            return;
        }
        out += compact ? "endobj\n" : "\nendobj\n";
        flush(false);
    }
    // The objects still held for an object stream, written as one.
    void write_pack() {
        if (pack_numbers.empty()) return;
        const long number = reserve();
        std::string body;
        if (!deflate(pack_heads + pack_bodies, body)) {
            ok = false;
            return;
        }
        for (std::size_t k = 0; k < pack_numbers.size(); ++k) {
            const auto slot = static_cast<std::size_t>(pack_numbers[k] - first_new);
            new_offsets[slot] = static_cast<std::size_t>(number);
            new_index[slot] = static_cast<std::uint32_t>(k);
        }
        new_offsets[static_cast<std::size_t>(number - first_new)] = at();
        out += std::to_string(number) + " 0 obj<</Type/ObjStm/N " + std::to_string(pack_numbers.size()) + "/First " +
               std::to_string(pack_heads.size()) + "/Filter/FlateDecode/Length " + std::to_string(body.size()) +
               ">>\nstream\n";
        out += body;
        out += "\nendstream\nendobj\n";
        pack_numbers.clear();
        pack_heads.clear();
        pack_bodies.clear();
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

    // The pack's state.
    void end_packed() {
        pack_heads += std::to_string(packing) + ' ' + std::to_string(pack_bodies.size()) + ' ';
        pack_numbers.push_back(packing);
        pack_bodies += out;
        pack_bodies += ' ';
        out.clear();
        std::swap(out, held);
        packing = -1;
        if (pack_numbers.size() >= PACK_OBJECTS) write_pack();
    }

    long packing = -1;  // the object being written into the pack
    std::string held{}; // out while it is
    std::vector<long> pack_numbers{};
    std::string pack_heads{};
    std::string pack_bodies{};
};

}  // namespace casepad
