#include "platform/replaced_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <utility>
#include <vector>

namespace casepad {

namespace {

constexpr int WRITE_FLAGS = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
// As the kernel follows links before it gives up with ELOOP.
constexpr int LINK_HOPS = 40;
// A temporary's name keeps this much of the file's, so that it stays within
// a folder's limit for a name.
constexpr std::size_t NAME_KEPT = 200;

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string base_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The shell's redirection of the program's own streams is kept as the shell
// made it: /dev/stdout, /proc/self/fd/1 or the redirected file's own name.
bool is_standard_stream(const struct stat& file) {
    for (int fd = 0; fd <= 2; ++fd) {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_dev == file.st_dev && st.st_ino == file.st_ino) return true;
    }
    return false;
}

// The name that a chain of symbolic links ends at, empty when the chain
// goes round or a link cannot be read.
std::string final_name(std::string path) {
    for (int hop = 0; hop < LINK_HOPS; ++hop) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::vector<char> link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 2);
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= link.size()) return {};
        const std::string to(link.data(), static_cast<std::size_t>(n));
        path = to[0] == '/' ? to : folder_of(path) + "/" + to;
    }
    return {};
}

unsigned random_number(int attempt) {
    unsigned value = 0;
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof value)) {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        value = static_cast<unsigned>(now.tv_nsec) ^ static_cast<unsigned>(::getpid()) * 2654435761U ^
                static_cast<unsigned>(attempt);
    }
    return value;
}

// A new file beside `target` under a name of its own (".NAME.123abc"), made
// as any new file is (`mode` less the umask); -1 when the folder takes none.
int open_temporary(const std::string& target, mode_t mode, std::string& name) {
    const std::string stem = folder_of(target) + "/." + base_of(target).substr(0, NAME_KEPT) + ".";
    for (int attempt = 0; attempt < 64; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%06x", random_number(attempt) & 0xffffffU);
        name = stem + suffix;
        const int fd = ::open(name.c_str(), WRITE_FLAGS | O_CREAT | O_EXCL, mode);
        if (fd >= 0) return fd;
        if (errno != EEXIST) break;
    }
    name.clear();
    return -1;
}

// The file being replaced gives the new one its permission bits and owner;
// one whose owner the program cannot give is written in place instead, so
// that it stays the owner's.
bool take_over(int fd, const struct stat& old) {
    if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) && ::fchown(fd, old.st_uid, old.st_gid) != 0) {
        return false;
    }
    return ::fchmod(fd, old.st_mode & 0777) == 0;
}

}  // namespace

ReplacedFile::ReplacedFile(ReplacedFile&& other) noexcept { *this = std::move(other); }

ReplacedFile& ReplacedFile::operator=(ReplacedFile&& other) noexcept {
    if (this != &other) {
        clear();
        fd_ = std::exchange(other.fd_, -1);
        kept_ = std::exchange(other.kept_, -1);
        temporary_ = std::move(other.temporary_);
        target_ = std::move(other.target_);
        finished_ = std::exchange(other.finished_, true);
        end_ = other.end_;
        other.temporary_.clear();
    }
    return *this;
}

ReplacedFile::~ReplacedFile() { clear(); }

void ReplacedFile::clear() {
    if (!finished_) finish(false, false);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool ReplacedFile::open(const char* path) {
    clear();
    temporary_.clear();
    target_ = path;
    struct stat st {};
    const bool exists = ::stat(path, &st) == 0;
    // A file the user may not write stays refused, as an open in place refuses it.
    const bool replace = exists ? S_ISREG(st.st_mode) && st.st_nlink == 1 && !is_standard_stream(st) &&
                                      ::faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) == 0
                                : errno == ENOENT;
    if (replace) {
        const std::string target = final_name(path);
        if (!target.empty()) {
            // Until the end only the program may read a file that replaces another.
            fd_ = open_temporary(target, exists ? 0600 : 0666, temporary_);
            if (fd_ >= 0 && exists && !take_over(fd_, st)) {
                ::close(fd_);
                ::unlink(temporary_.c_str());
                fd_ = -1;
                temporary_.clear();
            }
            if (fd_ >= 0) target_ = target;
        }
    }
    // In place, as any file is opened: created when missing, emptied when present.
    if (fd_ < 0) fd_ = ::open(path, WRITE_FLAGS | O_CREAT | O_TRUNC, 0666);
    if (fd_ < 0) return false;
    kept_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    finished_ = false;
    return true;
}

int ReplacedFile::take_descriptor() { return std::exchange(fd_, -1); }

long long ReplacedFile::size() const {
    struct stat st {};
    return kept_ >= 0 && ::fstat(kept_, &st) == 0 ? static_cast<long long>(st.st_size) : 0;
}

FileEnd ReplacedFile::finish(bool whole, bool empty_in_place) {
    if (finished_) return end_;
    finished_ = true;
    FileEnd& end = end_;
    end = FileEnd::left;
    if (in_place()) {
        struct stat st {};
        if (whole) {
            end = FileEnd::named;
        } else if (empty_in_place && kept_ >= 0 && ::fstat(kept_, &st) == 0 && S_ISREG(st.st_mode) &&
                   ::ftruncate(kept_, 0) == 0) {
            end = FileEnd::emptied;
        }
    } else if (whole && ::rename(temporary_.c_str(), target_.c_str()) == 0) {
        end = FileEnd::named;
    } else {
        const int error = errno;
        ::unlink(temporary_.c_str());
        errno = error;
        end = FileEnd::removed;
    }
    if (kept_ >= 0) ::close(kept_);
    kept_ = -1;
    return end;
}

}  // namespace casepad
