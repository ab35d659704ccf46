// Shared libraries loaded on first use rather than at start-up (libcups,
// cairo and the libraries of the PDF output), their functions bound by name.
// A library once loaded is kept for the program: what it makes may live as
// long as the program does.
#pragma once

#include <cstdint>

namespace casepad {

// Why a library could not be loaded.
enum class LibraryFault : std::uint8_t {
    none,
    missing,     // not installed, or a library it needs is not
    no_memory,   // it could not be mapped: too little memory (a `ulimit -v`)
    incomplete,  // loaded, but without a function the program calls
    unloadable,  // any other refusal of the loader
};

// The handle of `file`, loaded local (its symbols serve the caller's table
// alone) and bound at once; nullptr when it cannot be loaded, and then
// *fault says why.
void* library_open(const char* file, LibraryFault* fault);
void* library_symbol(void* handle, const char* name);
void library_close(void* handle);

// Binds `slot` to the function `name` of the library; false when it has none.
template <typename Function>
bool library_bind(void* handle, const char* name, Function& slot) {
    slot = reinterpret_cast<Function>(library_symbol(handle, name));
    return slot != nullptr;
}

// Loads `file` and runs `bind(handle)`, which binds the caller's table and
// says whether every function was there; a library without one is closed
// again.  LibraryFault::none when the table is whole.
template <typename Bind>
LibraryFault library_load(const char* file, Bind bind) {
    LibraryFault fault = LibraryFault::none;
    void* handle = library_open(file, &fault);
    if (handle == nullptr) return fault;
    if (!bind(handle)) {
        library_close(handle);
        return LibraryFault::incomplete;
    }
    return LibraryFault::none;
}

}  // namespace casepad
