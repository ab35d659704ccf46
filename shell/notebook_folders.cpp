// Where notebook files are found, as the XDG base directory rules place
// them, and reading one file or a folder of them.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "shell/notebook_folders.h"

namespace casepad {

namespace {

constexpr std::string_view SUFFIX = ".notebook";
constexpr std::string_view SUBFOLDER = "/casepad/notebooks";

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

std::string without_trailing_slashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// No descriptor or memory left: the run cannot go on, whatever the file holds.
bool system_limit(int error) { return error == EMFILE || error == ENFILE || error == ENOMEM; }

NotebookRead failed(std::string reason, int error = 0) {
    NotebookRead out;
    out.refusal = {0, std::move(reason), system_limit(error)};
    return out;
}

NotebookRead unreadable() {
    const int error = errno;
    return failed(std::string("cannot read it: ") + std::strerror(error), error);
}

}  // namespace

std::vector<std::string> notebook_folders_from_environment() {
    std::vector<std::string> folders;
    // Relative paths in these variables are invalid and left out, as the rules say.
    std::string config = environment("XDG_CONFIG_HOME");
    if (!absolute(config)) {
        const std::string home = environment("HOME");
        config = absolute(home) ? without_trailing_slashes(home) + "/.config" : "";
    }
    if (!config.empty()) folders.push_back(without_trailing_slashes(config) + std::string(SUBFOLDER));
    std::string data = environment("XDG_DATA_DIRS");
    // Empty entries name no folder; with nothing else the variable is unset.
    if (data.find_first_not_of(':') == std::string::npos) data = "/usr/local/share/:/usr/share/";
    for (std::size_t start = 0; start <= data.size();) {
        std::size_t end = data.find(':', start);
        if (end == std::string::npos) end = data.size();
        const std::string entry = data.substr(start, end - start);
        start = end + 1;
        if (!absolute(entry)) continue;
        std::string folder = without_trailing_slashes(entry) + std::string(SUBFOLDER);
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(std::move(folder));
    }
    return folders;
}

std::string notebook_word(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name.ends_with(SUFFIX)) name.remove_suffix(SUFFIX.size());
    return std::string(name);
}

NotebookRead read_notebook_file(const std::string& path, int folder_fd, const char* name) {
    // Non-blocking: a FIFO in the folder must not hold the program.
    const int fd =
        ::openat(folder_fd, name != nullptr ? name : path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return unreadable();
    struct stat info {};
    NotebookRead out;
    if (::fstat(fd, &info) != 0) {
        out = unreadable();
    } else if (!S_ISREG(info.st_mode)) {
        out = failed("not a regular file");
    } else if (static_cast<unsigned long long>(info.st_size) > NOTEBOOK_FILE_BYTES) {
        out = failed("larger than " + std::to_string(NOTEBOOK_FILE_BYTES / 1024) +
                     " KiB: a notebook file is a few lines of text");
    } else {
        // One byte past its size, so that a file that grew is read to the
        // limit and still caught.
        out.bytes.resize(static_cast<std::size_t>(info.st_size) + 1);
        std::size_t have = 0;
        while (have < out.bytes.size()) {
            const ssize_t n = ::read(fd, out.bytes.data() + have, out.bytes.size() - have);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                out = unreadable();
                break;
            }
            if (n == 0) break;
            have += static_cast<std::size_t>(n);
            if (have < out.bytes.size()) break;  // a regular file's short read is its end
            if (have <= NOTEBOOK_FILE_BYTES) out.bytes.resize(std::min(2 * have, NOTEBOOK_FILE_BYTES + 1));
        }
        if (out.refusal.reason.empty()) out.bytes.resize(have);
    }
    ::close(fd);
    out.ok = out.refusal.reason.empty();
    return out;
}

FolderListing list_notebook_folder(const std::string& folder) {
    FolderListing out;
    out.dir.reset(::opendir(folder.c_str()));
    DIR* const dir = out.dir.get();
    out.name_at = folder.size() + 1;
    if (dir == nullptr) {
        const int error = errno;
        struct stat info {};
        // A folder that is not there is no fault: most are not.  A file in
        // its place is, as the user meant a folder there.
        if (error == ENOTDIR && ::stat(folder.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
            out.fault = "not a folder";
        } else if (error != ENOENT && error != ENOTDIR) {
            out.fault = std::string("cannot read the folder: ") + std::strerror(error);
            out.run_fault = system_limit(error);
        }
        return out;
    }
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.front() != '.' && name.size() > SUFFIX.size() && name.ends_with(SUFFIX)) {
            out.files.push_back(folder + "/" + std::string(name));
        }
        errno = 0;
    }
    if (errno != 0) out.fault = std::string("cannot read the folder: ") + std::strerror(errno);
    std::sort(out.files.begin(), out.files.end());
    return out;
}

}  // namespace casepad
