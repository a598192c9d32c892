// The users' pages of corrections (docs/rattningar.md and docs/corrections.md)
// and README's command examples, run through the real kvistra-cli, so that
// what the pages say is what the program does.
//
// An example on a page is a fenced block whose info string begins with
// "kvistra-exempel": the rows before, a line "→", the rows after, and
// optionally a line "Fellista: <text>" ("Error list: <text>" on the English
// page) with the texts the example writes into the error list ("(ingen)" /
// "(none)": nothing), and optionally a line "Regler: <ids>" ("Rules: <ids>")
// with the ids of the rules the change report names for the example's
// changes, comma-separated ("(inga)" / "(none)": no change). The words after
// the marker say how it runs:
//   5.5 or 5.5.1   the GEDCOM version of the file (5.5.1 when not given)
//   fil            the rows are the whole file; otherwise they are put into a
//                  small file of their own (header, submitter, trailer)
//   --...          given to kvistra-cli as they stand (--save-encoding=ANSI,
//                  --locale=en_US, ...); the date locale is sv_SE unless given
// A block "kvistra-filnamn" holds a file name, "→" and the names of the files
// that kvistra-cli leaves beside it, with the same "--..." words.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../cli/RunCli.h"
#include "../textfile/TempDir.h"
#include "Rules.h"
#include "TextFile.h"

namespace {

using namespace kvistra::testing;  // RunCli, its Result and options, TempDir, ReadAll ...
using Rows = std::vector<std::string>;

const std::string kSource = KVISTRA_SOURCE_DIR;
const std::string kArrow = "→";

std::string Trim(std::string s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.back())) s.pop_back();
    std::size_t b = 0;
    while (b < s.size() && blank(s[b])) ++b;
    return s.substr(b);
}

std::vector<std::string> Words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

std::string Join(const Rows& rows) {
    std::string out;
    for (const auto& r : rows) out += "    " + r + "\n";
    return out;
}

// --------------------------------------------------------------- the pages

struct Example {
    std::string where;  // file:line, for the messages
    std::string kind;   // "kvistra-exempel" or "kvistra-filnamn"
    std::vector<std::string> words;
    Rows before, after;
    bool hasErrorText = false;
    std::string errorText;
    bool hasRules = false;
    std::set<std::string> rules;
};

// "a, b" as {a, b}; "(inga)" / "(none)" as none.
std::set<std::string> RuleSet(const std::string& text) {
    std::set<std::string> rules;
    if (text == "(inga)" || text == "(none)") return rules;
    std::istringstream in(text);
    for (std::string id; std::getline(in, id, ',');) rules.insert(Trim(id));
    return rules;
}

Rows ReadLines(const std::string& path) {
    std::ifstream in(path);
    Rows lines;
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
    }
    return lines;
}

struct Fence {
    int line = 0;  // 1-based line of the opening fence
    std::string info;
    Rows body;
};

std::vector<Fence> FencedBlocks(const Rows& lines) {
    std::vector<Fence> blocks;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind("```", 0) != 0) continue;
        Fence f;
        f.line = static_cast<int>(i) + 1;
        f.info = Trim(lines[i].substr(3));
        for (++i; i < lines.size() && lines[i].rfind("```", 0) != 0; ++i) f.body.push_back(lines[i]);
        blocks.push_back(f);
    }
    return blocks;
}

bool IsExampleKind(const std::string& w) { return w == "kvistra-exempel" || w == "kvistra-filnamn"; }

std::vector<Example> ExamplesOf(const std::string& relative) {
    const Rows lines = ReadLines(kSource + "/" + relative);
    std::vector<Example> out;
    for (const Fence& f : FencedBlocks(lines)) {
        const std::vector<std::string> words = Words(f.info);
        if (words.empty() || !IsExampleKind(words[0])) continue;
        Example e;
        e.where = relative + ":" + std::to_string(f.line);
        e.kind = words[0];
        e.words.assign(words.begin() + 1, words.end());
        bool afterArrow = false;
        for (const std::string& l : f.body) {
            if (l.rfind("Regler:", 0) == 0 || l.rfind("Rules:", 0) == 0) {
                e.hasRules = true;
                e.rules = RuleSet(Trim(l.substr(l.find(':') + 1)));
                continue;
            }
            for (const char* label : {"Fellista:", "Error list:"}) {
                if (l.rfind(label, 0) == 0) {
                    e.hasErrorText = true;
                    e.errorText = Trim(l.substr(std::string(label).size()));
                    if (e.errorText == "(ingen)" || e.errorText == "(none)") e.errorText.clear();
                }
            }
            if (e.hasErrorText) continue;
            if (Trim(l) == kArrow) {
                afterArrow = true;
                continue;
            }
            (afterArrow ? e.after : e.before).push_back(l);
        }
        if (!afterArrow) ADD_FAILURE() << e.where << ": the example has no line \"" << kArrow << "\"";
        out.push_back(e);
    }
    return out;
}

// ------------------------------------------------------------ running them

// The small file an example's rows are put into: a header, a submitter and
// the trailer, so that the rows stand where they stand in an export.
Rows Frame(const std::string& version, const Rows& body) {
    Rows rows = {"0 HEAD",       "1 SOUR TEST", "1 GEDC",      "2 VERS " + version, "2 FORM LINEAGE-LINKED",
                 "1 CHAR UTF-8", "1 SUBM @U1@", "0 @U1@ SUBM", "1 NAME Test"};
    rows.insert(rows.end(), body.begin(), body.end());
    rows.push_back("0 TRLR");
    return rows;
}

struct Run {
    bool ok = false;
    std::string problem;
    Rows corrected;
    std::string errorText;             // the texts of every error-list entry, joined
    std::set<std::string> files;       // what is in the folder afterwards
    std::map<std::string, int> rules;  // the change report's count per rule
};

// The counts per rule of the change report's (one) file.
std::map<std::string, int> RuleCounts(const std::string& report) {
    std::map<std::string, int> counts;
    static const std::regex object(R"re("rules": \{([^}]*)\})re"), pair(R"re("([a-z0-9-]+)": ([0-9]+))re");
    std::smatch m;
    if (!std::regex_search(report, m, object)) return counts;
    const std::string pairs = m[1];
    for (auto it = std::sregex_iterator(pairs.begin(), pairs.end(), pair); it != std::sregex_iterator(); ++it)
        counts[(*it)[1]] = std::stoi((*it)[2]);
    return counts;
}

// The rules whose count the example adds to the frame's.
std::set<std::string> Added(const std::map<std::string, int>& all, const std::map<std::string, int>& frame) {
    std::set<std::string> added;
    for (const auto& [rule, count] : all)
        if (count > (frame.count(rule) ? frame.at(rule) : 0)) added.insert(rule);
    return added;
}

std::string Listed(const std::set<std::string>& rules) {
    std::string text;
    for (const auto& r : rules) text += (text.empty() ? "" : ", ") + r;
    return text.empty() ? "(none)" : text;
}

int EncodingOfName(const std::string& name) {
    // A file written as GEDCOM 7.0 is always UTF-8.
    if (name.ends_with(kvistra::ToUtf8(kvistra::kGedcom7Ending))) return kvistra::kEncUtf8;
    for (int i = 0; i < kvistra::kEncodingCount; ++i) {
        const std::string ending = kvistra::ToUtf8(kvistra::Encoding(i).ending);
        if (name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
            return i;
    }
    return -1;
}

Rows Decode(const std::string& bytes, int encoding) {
    const kvistra::DecodedText text = kvistra::DecodeBytes(bytes, encoding);
    Rows rows;
    for (auto l : text.lines) rows.push_back(kvistra::ToUtf8(l));
    return rows;
}

// Writes the rows (UTF-8, CR LF) as fileName in a folder of its own and runs
// kvistra-cli on it with the options and an error list.
Run RunRows(const Rows& rows, const std::vector<std::string>& options, const std::string& fileName = "test.ged") {
    TempDir dir;
    std::string bytes;
    for (const auto& r : rows) bytes += r + "\r\n";
    const std::string path = dir.Write(fileName, bytes);
    std::vector<std::string> args = options;
    if (std::none_of(options.begin(), options.end(), [](const std::string& o) { return o.rfind("--locale", 0) == 0; }))
        args.push_back("--locale=sv_SE");
    args.push_back("--errorlist");
    const std::string report = dir.File("report.json");
    args.push_back("--report");
    args.push_back(report);
    args.push_back(path);
    const Result r = RunCli(args);
    Run run;
    run.rules = RuleCounts(ReadAll(report));
    std::filesystem::remove(report);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        run.files.insert(entry.path().filename().string());
    std::smatch m;
    static const std::regex summary(".*: [0-9]+ rättningar, [0-9]+ rader -> (.*)\n");
    if (r.status != 0 || !std::regex_search(r.out, m, summary)) {
        run.problem = "kvistra-cli ended with " + std::to_string(r.status) + ":\n" + r.out + r.err;
        return run;
    }
    const std::string target = m[1];
    run.corrected = Decode(ReadAll(target), EncodingOfName(target));
    for (const std::string& line :
         Decode(ReadAll(kvistra::OutputName(path, kvistra::kErrorlistEnding)), kvistra::kEncAnsi)) {
        const std::size_t at = line.find("  Felkod: ");
        if (line.rfind("Rad: ", 0) == 0 && at != std::string::npos) run.errorText += line.substr(at + 10);
    }
    run.ok = true;
    return run;
}

std::string Options(const std::vector<std::string>& words, std::string& version, bool& whole,
                    std::vector<std::string>& cli) {
    version = "5.5.1";
    whole = false;
    for (const std::string& w : words) {
        if (w == "5.5" || w == "5.5.1") version = w;
        else if (w == "fil") whole = true;
        else if (w.rfind("--", 0) == 0) cli.push_back(w);
        else return "unknown word \"" + w + "\" after the marker";
    }
    return {};
}

// The rows of the frame come out as they come out without the example, and
// the example's rows, corrected, stand in one piece between them.
bool EmbeddedAt(const Rows& all, const Rows& frame, const Rows& part) {
    if (all.size() != frame.size() + part.size()) return false;
    for (std::size_t p = 0; p <= frame.size(); ++p)
        if (std::equal(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(p), all.begin()) &&
            std::equal(part.begin(), part.end(), all.begin() + static_cast<std::ptrdiff_t>(p)) &&
            std::equal(frame.begin() + static_cast<std::ptrdiff_t>(p), frame.end(),
                       all.begin() + static_cast<std::ptrdiff_t>(p + part.size())))
            return true;
    return false;
}

bool TextEmbeddedAt(const std::string& all, const std::string& frame, const std::string& part) {
    for (std::size_t q = 0; q <= frame.size(); ++q) {
        if (all.compare(0, q, frame, 0, q) != 0) continue;
        const std::size_t tail = frame.size() - q;
        if (all.size() < q + tail) continue;
        if (all.compare(all.size() - tail, tail, frame, q, tail) != 0) continue;
        if (Trim(all.substr(q, all.size() - q - tail)) == part) return true;
    }
    return false;
}

// Checks one example; an empty result means that it holds.
std::string Check(const Example& e) {
    std::string version;
    bool whole = false;
    std::vector<std::string> cli;
    if (std::string bad = Options(e.words, version, whole, cli); !bad.empty()) return bad;

    if (e.kind == "kvistra-filnamn") {
        if (e.before.size() != 1) return "a file-name example names one source file";
        const Run run = RunRows(Frame(version, {}), cli, e.before[0]);
        if (!run.ok) return run.problem;
        std::set<std::string> expected(e.after.begin(), e.after.end());
        expected.insert(e.before[0]);
        std::set<std::string> got = run.files;
        // the error list is asked for by the test, not by the example
        if (std::find(cli.begin(), cli.end(), "--errorlist") == cli.end())
            got.erase(kvistra::OutputName(e.before[0], kvistra::kErrorlistEnding));
        if (got == expected) return {};
        std::string msg = "the folder holds:\n";
        for (const auto& f : got) msg += "    " + f + "\n";
        return msg;
    }

    std::string problem;
    if (whole) {
        const Run run = RunRows(e.before, cli);
        if (!run.ok) return run.problem;
        if (run.corrected != e.after) problem += "the corrected file is:\n" + Join(run.corrected);
        if (e.hasErrorText && Trim(run.errorText) != e.errorText)
            problem += "the error list says: \"" + run.errorText + "\"\n";
        if (e.hasRules && Added(run.rules, {}) != e.rules)
            problem += "the rules are: " + Listed(Added(run.rules, {})) + "\n";
        return problem;
    }
    static std::map<std::string, Run> frames;  // the frame alone, once per version and options
    std::string key = version;
    for (const auto& c : cli) key += " " + c;
    if (!frames.count(key)) frames[key] = RunRows(Frame(version, {}), cli);
    const Run& frame = frames[key];
    if (!frame.ok) return "the frame alone: " + frame.problem;
    const Run run = RunRows(Frame(version, e.before), cli);
    if (!run.ok) return run.problem;
    if (!EmbeddedAt(run.corrected, frame.corrected, e.after))
        problem += "the corrected file is:\n" + Join(run.corrected);
    if (e.hasErrorText && !TextEmbeddedAt(run.errorText, frame.errorText, e.errorText))
        problem += "the error list says: \"" + run.errorText + "\"\n";
    if (e.hasRules && Added(run.rules, frame.rules) != e.rules)
        problem += "the rules are: " + Listed(Added(run.rules, frame.rules)) + "\n";
    return problem;
}

void CheckPage(const std::string& relative, std::size_t atLeast) {
    const std::vector<Example> examples = ExamplesOf(relative);
    EXPECT_GE(examples.size(), atLeast) << relative;
    for (const Example& e : examples) {
        // Each example names the rules of its changes, by the report's ids.
        EXPECT_TRUE(e.kind != "kvistra-exempel" || e.hasRules) << e.where << ": the example has no line \"Rules:\"";
        const std::string problem = Check(e);
        EXPECT_TRUE(problem.empty()) << e.where << ": the example does not hold:\n"
                                     << Join(e.before) << "    " << kArrow << "\n"
                                     << Join(e.after) << problem;
    }
}

const char* const kPages[] = {"docs/rattningar.md", "docs/corrections.md"};

TEST(Docs, SwedishPageExamplesHold) { CheckPage("docs/rattningar.md", 40); }

TEST(Docs, EnglishPageExamplesHold) { CheckPage("docs/corrections.md", 40); }

// A before -> after block that is not marked would be run by nothing.
TEST(Docs, EveryExampleIsMarked) {
    for (const char* page : kPages)
        for (const Fence& f : FencedBlocks(ReadLines(kSource + "/" + page))) {
            const bool arrow = std::any_of(f.body.begin(), f.body.end(),
                                           [](const std::string& l) { return Trim(l) == kArrow; });
            const std::vector<std::string> words = Words(f.info);
            if (arrow) {
                EXPECT_TRUE(!words.empty() && IsExampleKind(words[0])) << page << ":" << f.line;
            }
        }
}

// The English page shows the Swedish page's examples, in the same order.
TEST(Docs, BothPagesShowTheSameExamples) {
    const std::vector<Example> sv = ExamplesOf(kPages[0]), en = ExamplesOf(kPages[1]);
    ASSERT_EQ(sv.size(), en.size());
    for (std::size_t i = 0; i < sv.size(); ++i) {
        EXPECT_EQ(sv[i].words, en[i].words) << sv[i].where << " / " << en[i].where;
        EXPECT_EQ(sv[i].before, en[i].before) << sv[i].where << " / " << en[i].where;
        EXPECT_EQ(sv[i].after, en[i].after) << sv[i].where << " / " << en[i].where;
        EXPECT_EQ(sv[i].errorText, en[i].errorText) << sv[i].where << " / " << en[i].where;
        EXPECT_EQ(sv[i].rules, en[i].rules) << sv[i].where << " / " << en[i].where;
    }
}

// Every rule the engine names in the change report has one id of its own,
// a row in the table of rules on both pages, and a place in the schema.
TEST(Docs, EveryRuleIdIsListed) {
    const std::string schema = ReadAll(kSource + "/docs/kvistra-report.schema.json");
    std::set<std::string_view> ids;
    for (const std::string_view id : kvistra::kRuleIds) {
        EXPECT_TRUE(ids.insert(id).second) << "twice: " << id;
        const std::string row = "| `" + std::string(id) + "` |";
        for (const char* page : kPages)
            EXPECT_NE(ReadAll(kSource + "/" + page).find(row), std::string::npos) << page << " lists no rule " << id;
        EXPECT_NE(schema.find("\"" + std::string(id) + "\""), std::string::npos) << "the schema lists no rule " << id;
    }
}

// Links between README and the pages lead to files that exist.
TEST(Docs, LinksLeadToFiles) {
    static const std::regex link(R"(\]\(([^)#:]+)(#[^)]*)?\))");
    for (const char* page : {"README.md", kPages[0], kPages[1]}) {
        const std::string text = ReadAll(kSource + "/" + page);
        const std::string folder = std::filesystem::path(page).parent_path().string();
        int links = 0;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), link); it != std::sregex_iterator(); ++it) {
            ++links;
            const std::string target = kSource + "/" + (folder.empty() ? "" : folder + "/") + (*it)[1].str();
            EXPECT_TRUE(std::filesystem::exists(target)) << page << ": " << (*it)[1];
        }
        EXPECT_GT(links, 0) << page;
    }
}

// ------------------------------------------------------------------ README

// README's indented blocks: a line "build/bin/kvistra-cli ..." is run in a
// folder holding a copy of examples/, and the lines after it (up to the next
// command or the block's end) are what it prints; a line "…" stands for any
// number of lines.
struct Command {
    int line = 0;
    std::vector<std::string> args;
    Rows output;
};

std::vector<Command> ReadmeCommands() {
    const Rows lines = ReadLines(kSource + "/README.md");
    std::vector<Command> commands;
    Command* open = nullptr;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (l.rfind("    ", 0) != 0) {
            if (!Trim(l).empty()) open = nullptr;
            continue;
        }
        const std::string text = l.substr(4);
        const std::string program = "build/bin/kvistra-cli ";
        if (text.rfind(program, 0) == 0) {
            Command c;
            c.line = static_cast<int>(i) + 1;
            c.args = Words(text.substr(program.size()));
            commands.push_back(c);
            open = &commands.back();
        } else if (text.rfind("scripts/", 0) == 0 || text.rfind("cmake ", 0) == 0) {
            open = nullptr;
        } else if (open != nullptr) {
            open->output.push_back(text);
        }
    }
    return commands;
}

bool MatchesWithGaps(const Rows& got, std::size_t g, const Rows& want, std::size_t w) {
    if (w == want.size()) return g == got.size();
    if (want[w] == "…") {
        for (std::size_t k = g; k <= got.size(); ++k)
            if (MatchesWithGaps(got, k, want, w + 1)) return true;
        return false;
    }
    return g < got.size() && got[g] == want[w] && MatchesWithGaps(got, g + 1, want, w + 1);
}

TEST(Readme, CommandExamplesPrintWhatReadmeShows) {
    const std::vector<Command> commands = ReadmeCommands();
    int withOutput = 0;
    for (const Command& c : commands) {
        if (c.output.empty()) continue;
        ++withOutput;
        TempDir dir;
        std::filesystem::create_directories(dir.File("examples"));
        std::filesystem::copy(kSource + "/examples", dir.File("examples"));
        RunOptions o;
        o.cwd = dir.path();
        const Result r = RunCli(c.args, o);
        Rows got;
        std::istringstream out(r.out);
        for (std::string l; std::getline(out, l);) got.push_back(l);
        EXPECT_EQ(r.status, 0) << "README.md:" << c.line << "\n" << r.err;
        EXPECT_TRUE(MatchesWithGaps(got, 0, c.output, 0)) << "README.md:" << c.line << " shows:\n"
                                                          << Join(c.output) << "kvistra-cli prints:\n"
                                                          << Join(got);
    }
    // the summary line and the check's closing line at least
    EXPECT_GE(withOutput, 2);
}

}  // namespace
