// A disk file that a run writes by name.  A regular file is written under a
// temporary name in its own folder and takes the name only when the output
// ends well: until then the file that had the name stays as it was (through
// a symbolic link, the link's target; the link stays), and of two runs to one
// name the whole file of one of them is left.  Written in place, as opened:
// a FIFO, a device, a file that is the program's own standard input, output
// or error (/dev/stdout), a file of several names (hard links, which a new
// file would part) and a file whose folder takes no new file.
#pragma once

#include <string>

namespace casepad {

// How a disk file's output ended.
enum class FileEnd : unsigned char {
    named,    // the output took the name
    removed,  // the temporary file is gone; what the name had is untouched
    emptied,  // written in place, and emptied again (an unfinished PDF)
    left,     // written in place, as it stands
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
    // hold the program); false, with errno, when it cannot be opened.
    bool open(const char* path);
    // The descriptor to write, handed over once: its taker closes it.
    int take_descriptor();
    bool in_place() const { return temporary_.empty(); }
    // The bytes in the file now.
    long long size() const;
    // Ends the file after its descriptor is closed: `whole`, the temporary
    // takes the name (when it cannot, it is removed and errno says why);
    // otherwise it is removed, and a file written in place is emptied when
    // `empty_in_place`.  Only the first call acts; later ones tell its end.
    FileEnd finish(bool whole, bool empty_in_place);

private:
    void clear();

    int fd_ = -1;            // the descriptor to write, until taken
    int kept_ = -1;          // the same file, for the end: its size, its emptying
    std::string temporary_;  // the temporary name; empty: written in place
    std::string target_;     // the name it takes
    bool finished_ = true;
    FileEnd end_ = FileEnd::left;
};

}  // namespace casepad
