// The include rules of layering.txt hold over every source file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestGame.h"

namespace fs = std::filesystem;

namespace {

// One line such as "ui: platform core game". The allowed list is stored with its names already
// replaced, so checking needs no further lookup.
struct FolderRule {
    std::string folder;
    std::vector<std::string> allowed;  // folders, single headers, or "*"
};

// Reserves angle-bracket headers that start with one of the prefixes for files under the given
// folders. A header that matches no prefix is free for everyone.
struct SystemRule {
    std::vector<std::string> prefixes;
    std::vector<std::string> folders;
};

// Faulty lines are collected here while parsing goes on, and CheckIncludes reports them ahead of
// its own findings.
struct Rules {
    std::vector<FolderRule> folders;
    std::vector<SystemRule> system;
    std::vector<std::string> errors;
};

// Splits on runs of whitespace. Blank text gives an empty list, which ParseRules uses to skip
// empty lines.
std::vector<std::string> Split(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

Rules ParseRules(const std::string& text) {
    Rules rules;
    std::map<std::string, std::vector<std::string>> names;
    // Replaces a defined name by its list and leaves other words as they are. Stored lists are
    // already expanded, so one pass is enough, but a name must be defined above its first use.
    // With game = ui catalogue, "core game" becomes core, ui, catalogue.
    auto expand = [&](const std::string& list) {
        std::vector<std::string> out;
        for (auto& w : Split(list)) {
            auto named = names.find(w);
            if (named == names.end())
                out.push_back(w);
            else
                out.insert(out.end(), named->second.begin(), named->second.end());
        }
        return out;
    };
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        // Counted before blank and comment lines are skipped, so the numbers in errors match the
        // file.
        ++number;
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        if (Split(line).empty()) continue;
        auto eq = line.find('=');
        auto colon = line.find(':');
        // Whichever sign comes first decides the kind of line. "a = b:c" defines a name, while "a:
        // b=c" is a folder rule.
        if (eq != std::string::npos && (colon == std::string::npos || eq < colon)) {
            auto name = Split(line.substr(0, eq));
            if (name.size() != 1) rules.errors.push_back("line " + std::to_string(number) + ": a name is one word");
            else names[name[0]] = expand(line.substr(eq + 1));
        } else if (colon != std::string::npos) {
            auto head = Split(line.substr(0, colon));
            // The system form needs a prefix after the word. In "system SDL: app" the head has two
            // words; a lone "system: ..." falls through to the next branch and is a rule for a
            // folder of that name.
            if (head.size() >= 2 && head[0] == "system")
                rules.system.push_back({std::vector<std::string>(head.begin() + 1, head.end()), expand(line.substr(colon + 1))});
            else if (head.size() == 1)
                rules.folders.push_back({head[0], expand(line.substr(colon + 1))});
            else
                rules.errors.push_back("line " + std::to_string(number) + ": expected FOLDER: ... or system PREFIX...: ...");
        } else {
            rules.errors.push_back("line " + std::to_string(number) + ": expected FOLDER: ..., NAME = ... or system ...: ...");
        }
    }
    return rules;
}

// Requires a slash right after the folder's name. "core/Low.h" is under "core", but "corex/A.h" is
// not, and neither is "core" itself.
bool Under(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// The longest matching folder wins, so a rule for a/b overrides one for a. On a tie the earlier
// rule stays. The pointer leads into the rules passed in and is valid only while they live
// unchanged.
const FolderRule* RuleFor(const Rules& rules, const std::string& path) {
    const FolderRule* best = nullptr;
    for (auto& r : rules.folders)
        if (Under(path, r.folder) && (!best || r.folder.size() > best->folder.size())) best = &r;
    return best;
}

// A folder may always include from itself without listing it. The equality test is what lets a
// rule allow a single header.
bool Allowed(const FolderRule& rule, const std::string& target) {
    if (Under(target, rule.folder)) return true;
    return std::any_of(rule.allowed.begin(), rule.allowed.end(), [&](const std::string& a) { return a == "*" || a == target || Under(target, a); });
}

// Every include that breaks a rule, as "FILE:LINE: ...".
std::vector<std::string> CheckIncludes(const fs::path& root, const std::string& rulesText, const std::vector<std::string>& top) {
    Rules rules = ParseRules(rulesText);
    std::vector<std::string> problems = rules.errors;
    // Group 1 is the opening bracket or quote and group 2 the path. The match is tied to the start
    // of the line, so an include after // is not seen.
    static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<std::string> files;
    for (auto& folder : top) {
        std::error_code ec;
        // A listed folder that does not exist is passed over; the error code keeps the test from
        // throwing.
        if (!fs::is_directory(root / folder, ec)) continue;
        for (auto& entry : fs::recursive_directory_iterator(root / folder)) {
            auto ext = entry.path().extension();
            if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp")) files.push_back(fs::relative(entry.path(), root).generic_string());
        }
    }
    // Directory iteration has no fixed order. Sorting makes the report the same on every run,
    // which the comparison with an exact list below relies on.
    std::sort(files.begin(), files.end());
    for (auto& file : files) {
        const FolderRule* rule = RuleFor(rules, file);
        if (!rule) {
            problems.push_back(file + ": no rule in layering.txt for its folder");
            continue;
        }
        std::ifstream in(root / file);
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            ++number;
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            std::string target = m[2];
            std::string where = file + ":" + std::to_string(number) + ": ";
            // Angle-bracket includes are judged by the system rules alone. In platform/P.h,
            // <SDL.h> matches the prefix SDL and the file is not under app, so it is reported;
            // <vector> matches no prefix and passes.
            if (m[1] == "<") {
                for (auto& sys : rules.system) {
                    bool matches = std::any_of(sys.prefixes.begin(), sys.prefixes.end(), [&](const std::string& p) { return target.rfind(p, 0) == 0; });
                    bool inside = std::any_of(sys.folders.begin(), sys.folders.end(), [&](const std::string& f) { return Under(file, f); });
                    if (matches && !inside) problems.push_back(where + "<" + target + "> belongs to " + sys.folders.front() + " only");
                }
                continue;
            }
            std::error_code ec;
            // Looks from the root first, then beside the including file. A neighbour is rewritten
            // as a path from the root, so "High.h" in ui/Beside.cpp is judged as ui/High.h.
            if (!fs::exists(root / target, ec)) {
                fs::path beside = (root / file).parent_path() / target;
                if (!fs::exists(beside, ec)) continue;  // generated or from elsewhere
                target = fs::relative(beside, root).generic_string();
            }
            if (!Allowed(*rule, target)) problems.push_back(where + "\"" + target + "\": " + rule->folder + "/ may not include from there");
        }
    }
    return problems;
}

// A file that cannot be opened gives an empty string, which the rules test reports as a missing
// layering.txt.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

const std::vector<std::string> kSourceFolders = {"platform", "core", "catalogue", "store", "shelving", "logistics", "interaction", "ai",
                                                 "checkout", "ui", "alerts", "monetization", "diagnostics", "models", "scene", "autoplay", "tools",
                                                 "app", "tests", "bench", "fuzz"};

TEST(Layering, IncludesFollowTheRules) {
    fs::path root = Tillwick::Testing::AssetsFolder().parent_path();
    std::string rules = ReadAll(root / "layering.txt");
    ASSERT_FALSE(rules.empty()) << "no layering.txt at " << root;
    // Every folder of sources at the top must be in the checked list.
    for (auto& entry : fs::directory_iterator(root)) {
        std::string name = entry.path().filename().string();
        // Hidden folders and those whose name starts with "build" are left out.
        if (!entry.is_directory() || name[0] == '.' || name.rfind("build", 0) == 0) continue;
        bool hasSources = false;
        for (auto& f : fs::recursive_directory_iterator(entry.path()))
            if (f.path().extension() == ".cpp" || f.path().extension() == ".h") {
                hasSources = true;
                break;
            }
        if (hasSources && name != "cmake") {
            EXPECT_NE(std::find(kSourceFolders.begin(), kSourceFolders.end(), name), kSourceFolders.end()) << name << "/ is not checked";
        }
    }
    std::vector<std::string> problems = CheckIncludes(root, rules, kSourceFolders);
    std::string all;
    for (auto& p : problems) all += p + "\n";
    EXPECT_TRUE(problems.empty()) << all;
}

// A small tree with one include of each kind shows the check catches what it should.
TEST(Layering, ForbiddenIncludesAreNamedWithTheirLine) {
    Tillwick::Testing::TempFolder dir;
    // The stream is a temporary, closed at the end of its statement, so the text is on disk before
    // the check reads it.
    auto write = [&](const std::string& file, const std::string& text) {
        fs::create_directories((dir.path() / file).parent_path());
        std::ofstream(dir.path() / file) << text;
    };
    write("core/Low.h", "#include \"core/Other.h\"\n#include \"platform/P.h\"\n#include \"ui/High.h\"\n");
    write("core/Other.h", "");
    write("platform/P.h", "#include <vector>\n#include <SDL.h>\n");
    write("ui/High.h", "#include \"core/Low.h\"\n#include \"catalogue/Item.h\"\n");
    write("ui/Beside.cpp", "#include \"High.h\"\n");
    write("catalogue/Item.h", "#include \"ui/High.h\"\n");
    write("stray/S.cpp", "");
    // The name game lets ui include catalogue, while catalogue has no such permission back. That
    // makes the same pair of folders pass in one direction and fail in the other.
    const std::string rules =
        "game = ui catalogue\n"
        "platform: platform\ncore: platform\ncatalogue: platform core\nui: platform core game\n"
        "system SDL: app\n";
    auto problems = CheckIncludes(dir.path(), rules, {"platform", "core", "ui", "catalogue", "stray"});
    // In the order of the sorted files. Neither ui file appears, which shows that the named group
    // and the include from beside are both accepted.
    std::vector<std::string> expected = {
        "catalogue/Item.h:1: \"ui/High.h\": catalogue/ may not include from there",
        "core/Low.h:3: \"ui/High.h\": core/ may not include from there",
        "platform/P.h:2: <SDL.h> belongs to app only",
        "stray/S.cpp: no rule in layering.txt for its folder",
    };
    EXPECT_EQ(problems, expected);
}

}  // namespace
