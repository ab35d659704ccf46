// An output's name walked part by part from folder descriptors, as the
// kernel walks a name, so that no part can be swapped between its check and
// its use: each part is opened without following it, a link is read through
// the descriptor that was checked, `..` goes to the parent of the folder
// reached (after a link, of where the link led), and an absolute link starts
// again at /.  A link in a sticky folder that anyone may write is followed
// only when the user or the folder's owner owns it (the rule of the kernel's
// fs.protected_symlinks, kept whatever the machine sets), at any depth.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include <sys/stat.h>

namespace casepad {

// A descriptor closed with its owner.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor();
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_ = -1;
};

// Where a name ends: a part of a folder held open.
struct WalkedName {
    Descriptor folder;  // the folder of the last part (O_PATH)
    std::string base;   // the last part, a name in that folder
    struct stat st {};  // the last part's own status, when it exists
    bool exists = false;
    bool through_proc = false;  // a link of /proc's to what no name reaches (a pipe, a deleted file)
    std::string refusal;        // why the name is refused, where errno alone would mislead
};

// The walked name; false, with errno (and a refusal where one is due), when
// the name reaches no file that may be opened or made.
bool walk_name(std::string_view path, WalkedName& out);

// The refusal of another user's link in a shared folder, naming the link.
std::string shared_link_refusal(std::string_view link);

}  // namespace casepad
