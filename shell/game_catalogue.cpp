// Every game the program knows: the two built in, the notebook files found
// in the folders, and files the command line names by path.
#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "platform/text.h"
#include "shell/notebook.h"
#include "shell/notebook_folders.h"
#include "shell/quoted_names.h"

namespace casepad {

namespace {

struct Catalogue {
    std::vector<Game> games;
    bool searched = false;
    std::vector<NotebookProblem> problems;
    std::optional<std::vector<std::string>> folders;  // none: the environment's
};

Catalogue fresh_catalogue() {
    Catalogue c;
    const std::span<const Game> built_in = built_in_games();
    c.games.assign(built_in.begin(), built_in.end());
    return c;
}

Catalogue& catalogue() {
    static Catalogue c = fresh_catalogue();
    return c;
}

bool built_in_word(std::string_view word) {
    const std::span<const Game> built_in = built_in_games();
    return std::any_of(built_in.begin(), built_in.end(), [&](const Game& g) { return g.word == word; });
}

// Name order: letters without regard to case, then the word.
bool before(const Game& a, const Game& b) {
    const auto less = [](char x, char y) {
        return static_cast<unsigned char>(ascii_lower(x)) < static_cast<unsigned char>(ascii_lower(y));
    };
    if (std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(), less)) return true;
    if (std::lexicographical_compare(b.name.begin(), b.name.end(), a.name.begin(), a.name.end(), less)) return false;
    return a.word < b.word;
}

// The game in a file, or the problem with it.
// In an open folder, by name, when one is given.
std::optional<Game> read_game(const std::string& path, NotebookProblem& problem,
                              const FolderListing* folder = nullptr) {
    const NotebookRead read = folder != nullptr && folder->dir
                                  ? read_notebook_file(path, ::dirfd(folder->dir.get()), path.c_str() + folder->name_at)
                                  : read_notebook_file(path);
    if (!read.ok) {
        problem = {path, read.refusal};
        return std::nullopt;
    }
    NotebookParse parse = parse_notebook(read.bytes);
    if (!parse.game) {
        problem = {path, parse.refusal};
        return std::nullopt;
    }
    parse.game->word = notebook_word(path);
    parse.game->origin = path;
    return std::move(parse.game);
}

// Games read from files whose name another game has too: they show their word.
void mark_shared_names(std::vector<Game>& all) {
    std::unordered_map<std::string, int> count;
    for (const Game& g : all) ++count[g.name];
    for (Game& g : all) g.shares_name = !g.origin.empty() && count[g.name] > 1;
}

bool path_word(std::string_view word) {
    return word.find('/') != std::string_view::npos || word.ends_with(".notebook");
}

// A menu's numbers, typed into its field, go up to four digits.
constexpr std::size_t MAX_GAMES = 9999;

std::int16_t number_of(std::size_t index) { return static_cast<std::int16_t>(index + 1); }

}  // namespace

std::span<const Game> games() { return catalogue().games; }

const Game& current_game(const Settings& settings) {
    const std::vector<Game>& all = catalogue().games;
    const std::int16_t number = settings.notebook_type;
    if (number >= 1 && static_cast<std::size_t>(number) <= all.size()) return all[static_cast<std::size_t>(number - 1)];
    return all[NOTEBOOK_MASTER_CLUE - 1];
}

std::string current_game_name(const Settings& settings) { return utf8_from_cp437(current_game(settings).name); }

// The file's name and what its text put in the reason are shown escaped
// where they hold control characters.
std::string problem_line(const NotebookProblem& problem) {
    std::string line = printable_name(problem.path);
    if (problem.refusal.line > 0) line += ":" + std::to_string(problem.refusal.line);
    return line + ": " + printable_name(problem.refusal.reason);
}

std::string game_label(const Game& game, std::size_t columns) {
    if (!game.shares_name || columns < 6) return game.name.substr(0, columns);
    std::string word = cp437_text(game.word);
    // The name gives way first, down to a third of the room; then the
    // word's start, as words of one game differ most at their ends.
    const std::size_t whole = word.size() + 3;
    const std::size_t name_room =
        std::max(columns > whole ? columns - whole : 0, std::min(game.name.size(), columns / 3));
    std::string label = game.name.substr(0, name_room);
    const std::size_t word_room = columns - label.size() - 3;
    if (word.size() > word_room) word.erase(0, word.size() - word_room);
    return label + " (" + word + ")";
}

void use_notebook_folders(std::vector<std::string> folders) { catalogue().folders = std::move(folders); }

bool notebooks_searched() { return catalogue().searched; }

const std::vector<NotebookProblem>& find_notebooks() {
    Catalogue& c = catalogue();
    if (c.searched) return c.problems;
    c.searched = true;
    const std::vector<std::string> folders = c.folders ? *c.folders : notebook_folders_from_environment();
    std::unordered_set<std::string> taken;  // words of files already judged: the first folder's file wins
    std::vector<Game> found;
    for (const std::string& folder : folders) {
        FolderListing listing = list_notebook_folder(folder);
        if (!listing.fault.empty()) c.problems.push_back({folder, {0, listing.fault, listing.run_fault}});
        for (const std::string& path : listing.files) {
            std::string word = notebook_word(path);
            if (taken.contains(word)) continue;
            if (built_in_word(word)) {
                c.problems.push_back({path, {0, "'" + word + "' is a built-in game's name: give the file another"}});
                continue;
            }
            taken.insert(std::move(word));
            if (found.size() + c.games.size() >= MAX_GAMES) {
                c.problems.push_back({path, {0, "more games than a menu holds (" + std::to_string(MAX_GAMES) + ")"}});
                continue;
            }
            NotebookProblem problem;
            if (std::optional<Game> game = read_game(path, problem, &listing)) {
                found.push_back(std::move(*game));
            } else {
                c.problems.push_back(std::move(problem));
            }
        }
    }
    std::sort(found.begin(), found.end(), before);
    // Games the command line read by path keep their numbers after the found ones.
    const auto by_path = c.games.begin() + static_cast<std::ptrdiff_t>(built_in_games().size());
    c.games.insert(by_path, std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    mark_shared_names(c.games);
    return c.problems;
}

std::int16_t game_number(std::string_view word, NotebookProblem& problem) {
    Catalogue& c = catalogue();
    const std::span<const Game> built_in = built_in_games();
    for (std::size_t i = 0; i < built_in.size(); ++i) {
        if (built_in[i].word == word) return number_of(i);
    }
    // A found file's word may end in .notebook too (x.notebook.notebook).
    if (word.find('/') == std::string_view::npos && word.ends_with(".notebook")) {
        find_notebooks();
        for (std::size_t i = built_in.size(); i < c.games.size(); ++i) {
            if (c.games[i].word == word && !c.games[i].origin.empty()) return number_of(i);
        }
        for (const NotebookProblem& p : c.problems) {
            if (notebook_word(p.path) == word && p.path.ends_with(".notebook")) {
                problem = p;
                return 0;
            }
        }
    }
    if (path_word(word)) {
        const std::string path(word);
        for (std::size_t i = 0; i < c.games.size(); ++i) {
            if (c.games[i].origin == path) return number_of(i);
        }
        std::optional<Game> game = read_game(path, problem);
        if (!game) return 0;
        c.games.push_back(std::move(*game));
        mark_shared_names(c.games);
        return number_of(c.games.size() - 1);
    }
    const std::vector<NotebookProblem>& problems = find_notebooks();
    for (std::size_t i = built_in.size(); i < c.games.size(); ++i) {
        if (c.games[i].word == word && !c.games[i].origin.empty()) return number_of(i);
    }
    for (const NotebookProblem& p : problems) {
        if (notebook_word(p.path) == word && p.path.ends_with(".notebook")) {
            problem = p;
            return 0;
        }
    }
    return 0;
}

void reset_games() { catalogue() = fresh_catalogue(); }

}  // namespace casepad
