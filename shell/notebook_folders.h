// Reading notebook files from disk, for the list of games.
#pragma once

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
NotebookRead read_notebook_file(const std::string& path);

// The *.notebook files of a folder, by name; fault says why it could not
// be read (empty also when it is not there).
struct FolderListing {
    std::vector<std::string> files;
    std::string fault;
};
FolderListing list_notebook_folder(const std::string& folder);

// What --game takes for a file: its name without the folder and .notebook.
std::string notebook_word(std::string_view path);

}  // namespace casepad
