#include "platform/name_walk.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <vector>

namespace casepad {

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

Descriptor::~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
}

namespace {

constexpr int PART_FLAGS = O_PATH | O_NOFOLLOW | O_CLOEXEC;
// As the kernel follows links before it gives up with ELOOP.
constexpr int LINK_HOPS = 40;
constexpr std::size_t LINK_ROOM = 4096;

constexpr const char* SHARED_LINK = "Another user's symbolic link in a shared folder is not followed";

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The parts still to walk, the next one last.  A name that ends in a slash
// ends in a folder: its last part is ".".
void push_parts(std::string_view text, std::vector<std::string>& parts) {
    std::vector<std::string> found;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t slash = text.find('/', at);
        const std::size_t end = slash == std::string_view::npos ? text.size() : slash;
        if (end > at) found.emplace_back(text.substr(at, end - at));
        at = end + 1;
    }
    if (!text.empty() && text.back() == '/') found.emplace_back(".");
    parts.insert(parts.end(), found.rbegin(), found.rend());
}

std::string joined(const std::string& folder, std::string_view name) {
    if (folder.empty()) return std::string(name);
    return folder == "/" ? "/" + std::string(name) : folder + "/" + std::string(name);
}

// fs.protected_symlinks: a link in a sticky folder anyone may write is
// followed only by its owner or the folder's.
bool shared_folder_forbids(int folder, const struct stat& link) {
    struct stat st {};
    if (::fstat(folder, &st) != 0) return false;
    const bool shared = (st.st_mode & S_ISVTX) != 0 && (st.st_mode & S_IWOTH) != 0;
    return shared && link.st_uid != ::geteuid() && link.st_uid != st.st_uid;
}

bool in_proc(int folder) {
    struct statfs fs {};
    return ::fstatfs(folder, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

// /proc's links to descriptors name what they reach only sometimes: such a
// link is taken as the kernel takes it, not by its text.
bool jumps(int folder, const std::string& name, const std::string& text, struct stat& reached) {
    struct stat named {};
    if (!in_proc(folder) || ::fstatat(folder, name.c_str(), &reached, 0) != 0) return false;
    return ::fstatat(folder, text.c_str(), &named, 0) != 0 || !same_file(reached, named);
}

// The walk so far: the folder reached and its name as walked, for messages.
struct Walk {
    Descriptor folder;
    std::string shown;
    std::vector<std::string> parts;
    int hops = 0;
};

// A link's text, read from the descriptor that was checked.
bool read_link(int link, std::string& text) {
    std::array<char, LINK_ROOM> room{};
    const ssize_t n = ::readlinkat(link, "", room.data(), room.size());
    if (n < 0) return false;
    if (n == 0 || static_cast<std::size_t>(n) >= room.size()) {
        errno = n == 0 ? ENOENT : ENAMETOOLONG;
        return false;
    }
    text.assign(room.data(), static_cast<std::size_t>(n));
    return true;
}

enum class Step : unsigned char { go_on, done, failed };

// A link at `name` of the walk's folder: its target's parts are walked next,
// from / when it is absolute.
Step follow(Walk& walk, const std::string& name, const Descriptor& link, const struct stat& st, WalkedName& out) {
    if (++walk.hops > LINK_HOPS) {
        errno = ELOOP;
        return Step::failed;
    }
    if (shared_folder_forbids(walk.folder.get(), st)) {
        out.refusal = shared_link_refusal(joined(walk.shown, name));
        errno = EACCES;
        return Step::failed;
    }
    std::string text;
    if (!read_link(link.get(), text)) return Step::failed;
    struct stat reached {};
    if (jumps(walk.folder.get(), name, text, reached)) {
        if (walk.parts.empty()) {
            out.base = name;
            out.st = reached;
            out.exists = true;
            out.through_proc = true;
            return Step::done;
        }
        Descriptor to(::openat(walk.folder.get(), name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (to.get() < 0) return Step::failed;
        walk.folder = std::move(to);
        walk.shown = joined(walk.shown, name);
        return Step::go_on;
    }
    if (text[0] == '/') {
        Descriptor root(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (root.get() < 0) return Step::failed;
        walk.folder = std::move(root);
        walk.shown = "/";
    }
    push_parts(text, walk.parts);
    return Step::go_on;
}

// One part of the name: a folder to go into, a link to follow, or the end.
Step walk_part(Walk& walk, WalkedName& out) {
    const std::string name = std::move(walk.parts.back());
    walk.parts.pop_back();
    const bool last = walk.parts.empty();
    if (name == "." || name == "..") {
        if (name == "..") {
            Descriptor up(::openat(walk.folder.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (up.get() < 0) return Step::failed;
            walk.folder = std::move(up);
            walk.shown = joined(walk.shown, name);
        }
        if (last) errno = EISDIR;
        return last ? Step::failed : Step::go_on;
    }
    Descriptor part(::openat(walk.folder.get(), name.c_str(), PART_FLAGS));
    struct stat st {};
    if (part.get() < 0 || ::fstat(part.get(), &st) != 0) {
        // A new file; any other error refuses the name.
        if (last && errno == ENOENT) out.base = name;
        return last && errno == ENOENT ? Step::done : Step::failed;
    }
    if (S_ISLNK(st.st_mode)) return follow(walk, name, part, st, out);
    if (last) {
        out.base = name;
        out.st = st;
        out.exists = true;
        return Step::done;
    }
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return Step::failed;
    }
    walk.folder = std::move(part);
    walk.shown = joined(walk.shown, name);
    return Step::go_on;
}

}  // namespace

std::string shared_link_refusal(std::string_view link) {
    std::string text = SHARED_LINK;
    text += ": '";
    // In single quotes, as the program's messages quote names.
    for (const char c : link) {
        if (c == '\'') {
            text += "'\\''";
        } else {
            text += c;
        }
    }
    return text + "'";
}

bool walk_name(std::string_view path, WalkedName& out) {
    out = WalkedName{};
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    Walk walk;
    const bool absolute = path[0] == '/';
    walk.folder = Descriptor(::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (walk.folder.get() < 0) return false;
    walk.shown = absolute ? "/" : "";
    push_parts(path, walk.parts);
    if (walk.parts.empty()) walk.parts.emplace_back(".");
    for (;;) {
        const Step step = walk_part(walk, out);
        if (step == Step::failed) return false;
        if (step == Step::done) break;
    }
    out.folder = std::move(walk.folder);
    return true;
}

}  // namespace casepad
