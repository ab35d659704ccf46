// Reading notebook files from disk, for the list of games.
#pragma once

#include <dirent.h>
#include <fcntl.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/notebook.h"

namespace casepad {

// A file's bytes, at most NOTEBOOK_FILE_BYTES + 1 of them, or why it
// cannot be read (refusal.line 0).
struct NotebookRead {
    bool ok = false;
    std::string bytes;
    NotebookRefusal refusal;
};
// name is relative to the open folder folder_fd, or to the current folder.
NotebookRead read_notebook_file(const std::string& path, int folder_fd = AT_FDCWD, const char* name = nullptr);

struct FolderCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// The *.notebook files of a folder, by name (paths from the folder on);
// fault says why it could not be read (empty also when it is not there).
// The folder stays open while the listing lives, so that its files are
// opened by name alone.
struct FolderListing {
    std::vector<std::string> files;
    std::string fault;
    bool run_fault = false;  // the fault is the system's limits, not the folder's
    std::unique_ptr<DIR, FolderCloser> dir;
    std::size_t name_at = 0;  // where a file's name begins in its path
};
FolderListing list_notebook_folder(const std::string& folder);

// What --game takes for a file: its name without the folder and .notebook.
std::string notebook_word(std::string_view path);

}  // namespace casepad
