// The lpoptions files as lp reads them: "Dest NAME[/INSTANCE] options" and
// "Default NAME[/INSTANCE] options" lines, their options parsed as libcups
// parses a string of them.  Only the text: the files are read elsewhere,
// through the bounded reader.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace casepad {

struct CupsOption {
    std::string name;
    std::string value;
};
using CupsOptions = std::vector<CupsOption>;

struct LpoptionsLine {
    bool is_default = false;
    std::string queue;
    std::string instance;  // empty: the queue's own line
    CupsOptions options;
};

// "name=value name2='a b' flag noflag": each name once (a later one wins, in
// its first one's place), names in any case; a bare name is "true", a bare
// "noNAME" is NAME "false"; quotes and backslashes as a shell takes them,
// and a value in braces kept whole as a collection.
CupsOptions lpoptions_parse(std::string_view text);

// Sets (or replaces) one option.
void set_option(CupsOptions& options, std::string_view name, std::string_view value);
// The option's value, or nullptr.
const std::string* find_option(const CupsOptions& options, std::string_view name);

// The Dest and Default lines of one file's text; other lines are skipped.
std::vector<LpoptionsLine> lpoptions_lines(std::string_view text);

// What the lines (the system's file, then the user's, the later line's
// option winning) give a destination: a queue's own lines, or an instance's
// own lines alone, as lp takes them (an instance does not take its queue's).
CupsOptions lpoptions_for(std::span<const LpoptionsLine> lines, std::string_view queue, std::string_view instance);

// The last Default line's destination ("queue" or "queue/instance"), or empty.
std::string lpoptions_default(std::span<const LpoptionsLine> lines);

// "queue/instance" as lp -d takes it.
struct QueueName {
    std::string queue;
    std::string instance;
};
QueueName split_queue_name(std::string_view name);

}  // namespace casepad
