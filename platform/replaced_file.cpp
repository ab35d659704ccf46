#include "platform/replaced_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>
#include <utility>
#include <vector>

namespace casepad {

namespace {

constexpr int WRITE_FLAGS = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
// The temporary is read back when its name is a mount point and takes no rename.
constexpr int TEMPORARY_FLAGS = O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
// A temporary's name keeps this much of the file's, so that it stays within
// a folder's limit for a name.
constexpr std::size_t NAME_KEPT = 200;

constexpr const char* NAME_CHANGED = "The file's name changed while it was opened";

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The shell's redirection of the program's own streams is kept as the shell
// made it: /dev/stdout, /proc/self/fd/1 or the redirected file's own name.
bool is_standard_stream(const struct stat& file) {
    for (int fd = 0; fd <= 2; ++fd) {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && same_file(st, file)) return true;
    }
    return false;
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

// Runs `make` with names of their own beside `target` (".NAME.123abc") until
// one is free; false, with errno, on any other failure.
template <typename Make>
bool with_free_name(const std::string& target, std::string& name, Make make) {
    const std::string stem = "." + target.substr(0, NAME_KEPT) + ".";
    for (int attempt = 0; attempt < 64; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%06x", random_number(attempt) & 0xffffffU);
        name = stem + suffix;
        if (make(name)) return true;
        if (errno != EEXIST) break;
    }
    name.clear();
    return false;
}

// A new file in `folder`, beside `target`, made as any new file is (`mode`
// less the umask): without a name where the filesystem allows, so that a
// killed run leaves nothing; else under a name of its own.  -1, with errno,
// when the folder takes none.
int open_temporary(int folder, const std::string& target, mode_t mode, std::string& name) {
    name.clear();
    // Without /proc only a process that may read any file could name it.
    if (::access("/proc/self/fd", X_OK) == 0) {
        const int fd = ::openat(folder, ".", TEMPORARY_FLAGS | O_TMPFILE, mode);
        if (fd >= 0) return fd;
        // These say the filesystem makes no nameless file; a named one may still do.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return -1;
    }
    int made = -1;
    with_free_name(target, name, [&](const std::string& free) {
        made = ::openat(folder, free.c_str(), TEMPORARY_FLAGS | O_CREAT | O_EXCL, mode);
        return made >= 0;
    });
    return made;
}

// A nameless file gets its temporary name, from which it is renamed.
bool link_in(int fd, int folder, const std::string& target, std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return with_free_name(target, name, [&](const std::string& free) {
        return ::linkat(AT_FDCWD, self.c_str(), folder, free.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
               (errno != EEXIST && ::linkat(fd, "", folder, free.c_str(), AT_EMPTY_PATH) == 0);
    });
}

// Extended attributes (user.*, ACLs, security labels) where the filesystem
// and the program's rights allow; a file's capabilities are not handed on.
void copy_attributes(int from, int to) {
    const ssize_t length = ::flistxattr(from, nullptr, 0);
    if (length <= 0) return;
    std::vector<char> names(static_cast<std::size_t>(length));
    const ssize_t got = ::flistxattr(from, names.data(), names.size());
    if (got <= 0) return;
    std::vector<char> value;
    for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
        const char* name = names.data() + at;
        at += std::strlen(name) + 1;
        if (std::strcmp(name, "security.capability") == 0) continue;
        const ssize_t size = ::fgetxattr(from, name, nullptr, 0);
        if (size < 0) continue;
        value.resize(static_cast<std::size_t>(size) + 1);
        const ssize_t read = ::fgetxattr(from, name, value.data(), value.size());
        if (read >= 0) ::fsetxattr(to, name, value.data(), static_cast<std::size_t>(read), 0);
    }
}

// The file being replaced gives the new one its owner, group, permission
// bits and attributes; one whose owner the program cannot give is written
// in place instead, so that it stays the owner's.
bool take_over(int fd, int old_fd, const struct stat& old) {
    struct stat made {};
    if (::fstat(fd, &made) != 0) return false;
    // A set-group-ID folder gives a new file the folder's group.
    if ((old.st_uid != made.st_uid || old.st_gid != made.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0) {
        return false;
    }
    if (::fchmod(fd, old.st_mode & 0777) != 0) return false;
    copy_attributes(old_fd, fd);
    return true;
}

// A folder that refuses new files; other failures (no inode, no quota) end the open.
bool refuses_new_files(int error) { return error == EACCES || error == EROFS || error == EPERM; }

// The whole temporary written over the file of `target` in `folder`, which
// takes no new file under its name (a mount point).
bool write_over(int from, int folder, const std::string& target) {
    struct stat st {};
    if (::fstat(from, &st) != 0) return false;
    const int to = ::openat(folder, target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
    if (to < 0) return false;
    std::vector<char> block(64 * 1024);
    bool ok = true;
    off_t at = 0;
    while (ok && at < st.st_size) {
        const ssize_t n = ::pread(from, block.data(), block.size(), at);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        for (ssize_t done = 0; ok && done < n;) {
            const ssize_t w = ::pwrite(to, block.data() + done, static_cast<std::size_t>(n - done), at + done);
            if (w < 0 && errno == EINTR) continue;
            ok = w > 0;
            if (ok) done += w;
        }
        if (ok) at += n;
    }
    ok = ok && ::ftruncate(to, st.st_size) == 0;
    const int error = errno;
    ::close(to);
    errno = error;
    return ok;
}

}  // namespace

ReplacedFile::ReplacedFile(ReplacedFile&& other) noexcept { *this = std::move(other); }

ReplacedFile& ReplacedFile::operator=(ReplacedFile&& other) noexcept {
    if (this != &other) {
        clear();
        fd_ = std::exchange(other.fd_, -1);
        kept_ = std::exchange(other.kept_, -1);
        folder_ = std::move(other.folder_);
        temporary_ = std::move(other.temporary_);
        target_ = std::move(other.target_);
        in_place_ = std::exchange(other.in_place_, true);
        written_over_ = other.written_over_;
        refusal_ = std::move(other.refusal_);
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
    folder_ = Descriptor();
}

bool ReplacedFile::open(const char* path, InPlace how) {
    clear();
    temporary_.clear();
    in_place_ = true;
    refusal_.clear();
    const int emptying = how == InPlace::emptied_at_open ? O_TRUNC : 0;
    WalkedName resolved;
    if (!walk_name(path, resolved)) {
        refusal_ = std::move(resolved.refusal);
        return false;
    }
    folder_ = std::move(resolved.folder);
    target_ = resolved.base;
    int old = -1;  // the file the name has
    struct stat st {};
    if (resolved.through_proc) {
        fd_ = ::openat(folder_.get(), target_.c_str(), WRITE_FLAGS | emptying);
        if (fd_ < 0) return false;
    } else if (resolved.exists && !open_named_file(resolved.st, old, st)) {
        return false;
    }
    if (fd_ < 0 && !open_replacement(resolved.exists, old, st)) return false;
    if (!open_in_place(old, emptying)) return false;
    written_over_ = in_place_ && emptying == 0;
    kept_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    finished_ = false;
    return true;
}

// The file resolved, or nothing: no link is followed from here.  A file
// that is not replaced (a device, a hard link, a mount point) is written
// in place.
bool ReplacedFile::open_named_file(const struct stat& resolved, int& old, struct stat& st) {
    old = ::openat(folder_.get(), target_.c_str(), WRITE_FLAGS | O_NOFOLLOW);
    if (old < 0 && errno == ELOOP) refusal_ = NAME_CHANGED;
    if (old < 0) return false;
    if (::fstat(old, &st) != 0 || !same_file(st, resolved)) {
        ::close(std::exchange(old, -1));
        refusal_ = NAME_CHANGED;
        errno = EAGAIN;
        return false;
    }
    struct stat folder {};
    const bool replace = S_ISREG(st.st_mode) && st.st_nlink == 1 && !is_standard_stream(st) &&
                         ::fstat(folder_.get(), &folder) == 0 && folder.st_dev == st.st_dev;
    if (!replace) fd_ = std::exchange(old, -1);
    return true;
}

// Until the end only the program may read a file that replaces another.  A
// folder that refuses new files leaves the file to be written in place;
// any other failure (no room, no inode) fails the open.
bool ReplacedFile::open_replacement(bool exists, int& old, const struct stat& st) {
    const int made = open_temporary(folder_.get(), target_, exists ? 0600 : 0666, temporary_);
    if (made >= 0 && (!exists || take_over(made, old, st))) {
        fd_ = made;
        in_place_ = false;
    } else if (made >= 0) {
        ::close(made);
        if (!temporary_.empty()) ::unlinkat(folder_.get(), temporary_.c_str(), 0);
        temporary_.clear();
    } else if (!refuses_new_files(errno)) {
        const int error = errno;
        if (old >= 0) ::close(std::exchange(old, -1));
        errno = error;
        return false;
    }
    return true;
}

// In place, as any file is opened: created when missing, emptied when present.
bool ReplacedFile::open_in_place(int& old, int emptying) {
    if (fd_ < 0 && old >= 0) {
        fd_ = std::exchange(old, -1);
    } else if (fd_ < 0) {
        fd_ = ::openat(folder_.get(), target_.c_str(), WRITE_FLAGS | O_CREAT | O_NOFOLLOW | emptying, 0666);
        if (fd_ < 0 && errno == ELOOP) refusal_ = NAME_CHANGED;
        if (fd_ < 0) return false;
    }
    if (old >= 0) ::close(std::exchange(old, -1));
    struct stat st {};
    if (in_place_ && emptying != 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
        ::ftruncate(fd_, 0) != 0) {
        const int error = errno;
        ::close(std::exchange(fd_, -1));
        errno = error;
        return false;
    }
    return true;
}

int ReplacedFile::take_descriptor() { return std::exchange(fd_, -1); }

long long ReplacedFile::size() const {
    struct stat st {};
    if (kept_ < 0 || ::fstat(kept_, &st) != 0) return 0;
    // A file written over holds old bytes past the new ones until the end.
    const off_t at = S_ISREG(st.st_mode) ? ::lseek(kept_, 0, SEEK_CUR) : -1;
    return at >= 0 ? static_cast<long long>(at) : static_cast<long long>(st.st_size);
}

bool ReplacedFile::take_name() {
    if (temporary_.empty() && !link_in(kept_, folder_.get(), target_, temporary_)) return false;
    if (::renameat(folder_.get(), temporary_.c_str(), folder_.get(), target_.c_str()) == 0) return true;
    // A mount point on the same filesystem as its folder: in place after all.
    return errno == EBUSY && write_over(kept_, folder_.get(), target_);
}

FileEnd ReplacedFile::finish(bool whole, bool empty_in_place) {
    if (finished_) return end_;
    finished_ = true;
    FileEnd& end = end_;
    end = FileEnd::left;
    struct stat st {};
    const bool regular = kept_ >= 0 && ::fstat(kept_, &st) == 0 && S_ISREG(st.st_mode);
    if (in_place()) {
        // What the old file held past the new bytes goes.
        const off_t at = whole && written_over_ && regular ? ::lseek(kept_, 0, SEEK_CUR) : -1;
        if (whole && (at < 0 || at >= st.st_size || ::ftruncate(kept_, at) == 0)) {
            end = FileEnd::named;
        } else if (empty_in_place && regular && ::ftruncate(kept_, 0) == 0) {
            end = FileEnd::emptied;
        }
    } else if (whole && take_name()) {
        end = FileEnd::named;
    } else {
        end = FileEnd::removed;
    }
    const int error = errno;
    // A nameless temporary goes with its last descriptor.
    if (!in_place() && !temporary_.empty()) {
        struct stat now {};
        if (::fstatat(folder_.get(), temporary_.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && regular &&
            same_file(now, st)) {
            ::unlinkat(folder_.get(), temporary_.c_str(), 0);
        }
    }
    if (kept_ >= 0) ::close(kept_);
    kept_ = -1;
    folder_ = Descriptor();
    errno = error;
    return end;
}

}  // namespace casepad
