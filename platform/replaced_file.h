// A disk file that a run writes by name.  A regular file is written as a
// new file of its own folder, nameless where the filesystem allows it, and
// takes the name only when the output ends well: until then the file that
// had the name stays as it was (through a symbolic link, the link's target;
// the link stays), and of two runs to one name the whole file of one of
// them is left.  The new file keeps the old one's owner, group, permission
// bits and extended attributes.  Written in place, as opened: a FIFO, a
// device, a file that is the program's own standard input, output or error
// (/dev/stdout), a file of several names (hard links, which a new file would
// part), a file that is a mount point of its own (a bind-mounted file), a
// file whose owner the program cannot give a new one, and a file whose
// folder refuses new files.
//
// The name is walked once, part by part from folder descriptors
// (platform/name_walk.h): a link in a sticky folder that anyone may write,
// owned neither by the user nor by the folder's owner, is not followed at
// any depth.  The file it ends at is opened by its folder's descriptor
// without following a further link, as the one walked (its device and
// inode) or not at all, and the new file is made and named there.
#pragma once

#include <string>

#include <sys/stat.h>

#include "platform/name_walk.h"

namespace casepad {

// How a disk file's output ended.
enum class FileEnd : unsigned char {
    named,    // the output took the name
    removed,  // the temporary file is gone; what the name had is untouched
    emptied,  // written in place, and emptied again (an unfinished PDF)
    left,     // written in place, as it stands
};

// When a file written in place loses what it held.
enum class InPlace : unsigned char {
    emptied_at_open,  // bytes, which go out as they come
    written_over,     // a document written at the end: a run without a byte leaves it as it was
};

class ReplacedFile {
public:
    ReplacedFile() = default;
    ReplacedFile(ReplacedFile&& other) noexcept;
    ReplacedFile& operator=(ReplacedFile&& other) noexcept;
    ReplacedFile(const ReplacedFile&) = delete;
    ReplacedFile& operator=(const ReplacedFile&) = delete;
    // Not finished: the temporary file is removed.
    ~ReplacedFile();

    // Opens `path` for writing, non-blocking (a FIFO with no reader must not
    // hold the program); false, with errno, when it cannot be opened (and a
    // reason in refusal() where errno alone would mislead).  No room for a
    // new file (ENOSPC, EDQUOT) is a failure: what the name had stays whole.
    bool open(const char* path, InPlace how = InPlace::emptied_at_open);
    // Why open() refused the name, for the user; nullptr when errno says it.
    const char* refusal() const { return refusal_.empty() ? nullptr : refusal_.c_str(); }
    // The descriptor to write, handed over once: its taker closes it.
    int take_descriptor();
    bool in_place() const { return in_place_; }
    // The bytes written into the file so far.
    long long size() const;
    // Ends the file after its descriptor is closed: `whole`, the temporary
    // takes the name (when it cannot, it is removed and errno says why; a
    // name that is a mount point gets it written in place); otherwise it is
    // removed, and a file written in place is emptied when `empty_in_place`.
    // Only the first call acts; later ones tell its end.
    FileEnd finish(bool whole, bool empty_in_place);

private:
    void clear();
    bool take_name();
    // The steps of open: the file the name has, the temporary that is to
    // replace it, and the file written in place where there is none.
    bool open_named_file(const struct stat& resolved, int& old, struct stat& st);
    bool open_replacement(bool exists, int& old, const struct stat& st);
    bool open_in_place(int& old, int emptying);

    int fd_ = -1;            // the descriptor to write, until taken
    int kept_ = -1;          // the same file, for the end: its size, its name, its emptying
    Descriptor folder_;      // the folder the name is in, walked once
    std::string temporary_;  // the temporary's name in that folder; empty while it has none
    std::string target_;     // the name it takes in that folder
    bool in_place_ = true;
    bool written_over_ = false;  // in place, not emptied at the open
    std::string refusal_;
    bool finished_ = true;
    FileEnd end_ = FileEnd::left;
};

}  // namespace casepad
