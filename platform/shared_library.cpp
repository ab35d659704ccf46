#include "platform/shared_library.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace casepad {

namespace {

// The loader gives its reasons only as text: strerror's words for ENOENT
// and ENOMEM (in the user's language), or its own when a segment cannot be
// mapped.
LibraryFault fault_of(const char* error) {
    const std::string_view text = error != nullptr ? error : "";
    const auto says = [text](std::string_view words) { return text.find(words) != std::string_view::npos; };
    if (says("failed to map segment") || says("cannot allocate memory") || says(std::strerror(ENOMEM))) {
        return LibraryFault::no_memory;
    }
    if (says(std::strerror(ENOENT))) return LibraryFault::missing;
    return LibraryFault::unloadable;
}

}  // namespace

void* library_open(const char* file, LibraryFault* fault) {
    void* handle = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (fault != nullptr) *fault = handle != nullptr ? LibraryFault::none : fault_of(::dlerror());
    return handle;
}

void* library_symbol(void* handle, const char* name) { return ::dlsym(handle, name); }

void library_close(void* handle) {
    if (handle != nullptr) ::dlclose(handle);
}

}  // namespace casepad
