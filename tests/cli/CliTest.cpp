// Runs the built kvistra-cli in temporary folders and checks its exit codes,
// messages and the files it leaves behind.
//
// Unreadable files and unwritable folders: root reads and writes everything,
// so when the tests run as root the program is started as the user "nobody"
// through setpriv; the folders are then handed to that user.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "ErrorText.h"
#include "ExporterFile.h"
#include "LineList.h"
#include "../textfile/TempDir.h"
#include "RunCli.h"
#include "TextFile.h"

namespace {

using namespace kvistra::testing;  // RunCli, its Result and options, TempDir, ReadAll ...

bool Contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

int CountRows(const std::string& bytes) {
    int n = 0;
    for (std::size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2)) ++n;
    return n;
}

class Cli : public ::testing::Test {
protected:
    // A copy of the sample export (windows-1252, GEDCOM 5.5.1) in the test's folder.
    std::string CopySample(const std::string& name, const std::string& folder = {}) {
        const std::string dir = folder.empty() ? dir_.path() : folder;
        std::filesystem::create_directories(dir);
        const std::string path = dir + "/" + name;
        std::filesystem::copy_file(KVISTRA_EXAMPLE, path, std::filesystem::copy_options::overwrite_existing);
        return path;
    }
    TempDir dir_;
    const std::string sample_ = ReadAll(KVISTRA_EXAMPLE);
};

// Small files of the kinds real exports hold, each with the file, message
// and exit status that kvistra-cli gives for it (data/<name>.expected.ged is
// the corrected file byte for byte).
TEST(CliFixtures, EachGivesItsFileMessageAndStatus) {
    struct Fixture {
        std::string name;
        std::vector<std::string> options;
        int status;
        std::string out, err;  // "@" stands for the source's path
        bool corrected;        // a corrected file appears beside the source
    };
    const Fixture fixtures[] = {
        {"conc-split", {}, 0, "@: 1 rättningar, 19 rader -> #\n", "", true},
        {"valued-events", {}, 0, "@: 5 rättningar, 21 rader -> #\n", "", true},
        {"gedcom-go-header", {"--gedcom-version", "5.5.1"}, 0, "@: 3 rättningar, 15 rader -> #\n", "", true},
        {"mixed-case-dates", {"--locale", "sv_SE"}, 0, "@: 5 rättningar, 24 rader -> #\n", "", true},
        {"own-submitter-link", {}, 0, "@: 3 rättningar, 13 rader -> #\n", "", true},
        {"utf16le-without-mark", {}, 0, "@: 2 rättningar, 15 rader -> #\n", "", true},
        {"utf16be-without-mark", {}, 0, "@: 2 rättningar, 15 rader -> #\n", "", true},
        {"image-png", {}, 1, "", "kvistra-cli: @: ingen GEDCOM-fil (första raden är inte \"0 HEAD\")\n", false},
        {"empty", {}, 1, "", "kvistra-cli: Kan inte rätta @: filen är tom\n", false},
    };
    const auto expand = [](std::string text, const std::string& source, const std::string& target) {
        for (std::size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, source);
        for (std::size_t at; (at = text.find('#')) != std::string::npos;) text.replace(at, 1, target);
        return text;
    };
    const std::string data = KVISTRA_CLI_DATA;
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        TempDir dir;
        const std::string source = dir.Write(f.name + ".ged", ReadAll(data + "/" + f.name + ".ged"));
        const std::string target = dir.File(f.name + "Corr_UTF-8.ged");
        std::vector<std::string> args = f.options;
        args.push_back(source);
        const Result r = RunCli(args);
        EXPECT_EQ(r.status, f.status);
        EXPECT_EQ(r.out, expand(f.out, source, target));
        EXPECT_EQ(r.err, expand(f.err, source, target));
        EXPECT_EQ(dir.EntryCount(), f.corrected ? 2 : 1);
        if (f.corrected) EXPECT_EQ(ReadAll(target), ReadAll(data + "/" + f.name + ".expected.ged"));
    }
}

TEST_F(Cli, HelpAndVersion) {
    const Result help = RunCli({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* opt : {"--read-encoding", "--save-encoding", "--gedcom-version", "--strict", "--errorlist",
                            "--media", "--stdout", "--check[=fel]", "--report FIL.json|-", "-n, --dry-run",
                            "--include-corrected", "-q, --quiet", "--locale", "-V, --version", "-h, --help"})
        EXPECT_TRUE(Contains(help.out, opt)) << opt;
    // Every exit status, and three examples.
    for (const char* status : {"\n  0 ", "\n  1 ", "\n  2 ", "\n  3 ", "\n  130 ", "\n  141 "})
        EXPECT_TRUE(Contains(help.out, status)) << status;
    const std::size_t examples = help.out.find("Exempel:\n");
    ASSERT_NE(examples, std::string::npos);
    EXPECT_EQ(std::count(help.out.begin() + static_cast<std::ptrdiff_t>(examples), help.out.end(), '\n'), 7);
    EXPECT_EQ(RunCli({"-h"}).out, help.out);
    // The manual page documents every option and every exit status.
    const std::string manual = ReadAll(KVISTRA_MANUAL);
    for (const std::string opt :
         {"read-encoding", "save-encoding", "gedcom-version", "strict", "errorlist", "media", "stdout", "check",
          "report", "dry-run", "include-corrected", "quiet", "locale", "version", "help"}) {
        std::string troff;
        for (const char c : opt) troff += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_TRUE(Contains(manual, "\\-\\-" + troff)) << opt;
    }
    for (const char* status : {".B 0\n", ".B 1\n", ".B 2\n", ".B 3\n", ".BR 130 \", \" 143\n", ".B 141\n"})
        EXPECT_TRUE(Contains(manual, status)) << status;
    const Result version = RunCli({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "kvistra-cli " KVISTRA_VERSION "\n");  // the version of CMakeLists.txt
    EXPECT_EQ(RunCli({"-V"}).out, version.out);
}

TEST_F(Cli, UsageErrorsExitWithTwoAndTouchNothing) {
    const std::string file = CopySample("a.ged");
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, "ingen fil angiven"},
        {{"--frobnicate", file}, "okänd flagga: --frobnicate"},
        {{"-x", file}, "okänd flagga: -x"},
        {{"--save-encoding", "latin9", file}, "okänd teckenkodning: latin9"},
        {{"--read-encoding=", file}, "okänd teckenkodning: "},
        {{"--gedcom-version", "5.6", file}, "okänd Gedcom-version: 5.6 (5.5, 5.5.1 eller 7.0)"},
        {{"--gedcom-version", "7.0", "--save-encoding", "ANSI", file},
         "Gedcom 7.0 sparas alltid som UTF-8 (--save-encoding ANSI går inte med --gedcom-version 7.0)"},
        {{file, "--read-encoding"}, "flaggan --read-encoding kräver ett värde"},
        {{"--media=ja", file}, "flaggan --media tar inget värde"},
        {{"--stdout", file, file}, "--stdout kan bara användas med en fil"},
        {{"-nx", file}, "okänd flagga: -x"},
        {{"-", file}, "standard in (-) kan bara användas med en fil"},
        {{"-", "-"}, "standard in (-) kan bara anges en gång"},
        {{"--errorlist", "-"}, "--errorlist behöver en källfil att skriva fellistan bredvid, inte standard in (-)"},
        {{"--check=ja", file}, "okänt värde för --check: ja (bara =fel)"},
        {{"--report", "-", "--stdout", file}, "--report - och den rättade filen kan inte båda gå till standard ut"},
    };
    for (const auto& [args, message] : cases) {
        SCOPED_TRACE(message);
        const Result r = RunCli(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "kvistra-cli: " + message + "\nSe kvistra-cli --help.\n");
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(dir_.EntryCount(), 1);
}

TEST_F(Cli, CorrectsTheSampleNextToTheSource) {
    const std::string source = CopySample("Min Släkt.ged");
    const Result r = RunCli({source});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");

    // Guessed as "okänd" (not valid UTF-8), version 5.5.1 -> saved as UTF-8.
    const std::string target = dir_.File("MinSläktCorr_UTF-8.ged");
    const std::string saved = ReadAll(target);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(r.out, m, std::regex(".*: ([0-9]+) rättningar, ([0-9]+) rader -> (.*)\n"))) << r.out;
    EXPECT_EQ(r.out.substr(0, source.size() + 2), source + ": ");
    EXPECT_GT(std::stoi(m[1]), 10);
    EXPECT_EQ(std::stoi(m[2]), CountRows(saved));
    EXPECT_EQ(m[3], target);

    EXPECT_EQ(saved.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_TRUE(Contains(saved, "1 CHAR UTF-8\r\n"));
    EXPECT_TRUE(Contains(saved, "1 NAME Anders /\xC3\x85kesson/\r\n"));
    EXPECT_FALSE(Contains(saved, "_HDC"));
    EXPECT_EQ(saved.substr(saved.size() - 8), "0 TRLR\r\n");
    EXPECT_EQ(ReadAll(source), sample_);
    EXPECT_EQ(dir_.EntryCount(), 2);

    // Again: the output is replaced, nothing else appears.
    ASSERT_EQ(RunCli({source}).status, 0);
    EXPECT_EQ(ReadAll(target), saved);
    EXPECT_EQ(dir_.EntryCount(), 2);
}

TEST_F(Cli, VersionChoiceRewritesHeaderAndPicksAscii) {
    const std::string source = CopySample("tree.GED");
    const Result r = RunCli({"--gedcom-version", "5.5", source});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string target = dir_.File("treeCorr_ASCII.ged");
    EXPECT_TRUE(Contains(r.out, " -> " + target + "\n")) << r.out;
    const std::string saved = ReadAll(target);
    EXPECT_TRUE(Contains(saved, "1 GEDC\r\n2 VERS 5.5\r\n"));
    EXPECT_TRUE(Contains(saved, "1 CHAR ASCII\r\n"));
    EXPECT_TRUE(Contains(saved, "1 NAME Anders /?kesson/\r\n"));
    // The å, ä and ö that ASCII cannot hold are reported, not lost silently.
    EXPECT_TRUE(std::regex_search(
        r.err, std::regex("kvistra-cli: " + target +
                          ": [0-9]+ tecken kan inte sparas som ASCII, första på rad [0-9]+; "
                          "--save-encoding ANSEL behåller å, ä, ö och andra västeuropeiska bokstäver\n")))
        << r.err;
}

// 7.0: strict mode without --strict, UTF-8 with its mark under the name
// "Corr_GEDCOM7.ged", the 7.0 header; the report names the version 7.0; and
// the written file read again as 7.0 gives the same bytes (its own name is
// that of a corrected file, so it is named for the second run).
TEST_F(Cli, Gedcom7WritesItsFileAndReadsItBackTheSame) {
    const std::string source = CopySample("tree.ged");
    const Result r = RunCli({"--gedcom-version", "7.0", "--report", dir_.File("r.json"), source});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string target = dir_.File("treeCorr_GEDCOM7.ged");
    EXPECT_TRUE(Contains(r.out, " -> " + target + "\n")) << r.out;
    const std::string saved = ReadAll(target);
    EXPECT_TRUE(
        saved.starts_with("\xEF\xBB\xBF"
                          "0 HEAD\r\n"));
    EXPECT_TRUE(Contains(saved, "1 GEDC\r\n2 VERS 7.0\r\n1 ")) << saved;
    EXPECT_FALSE(Contains(saved, "1 CHAR")) << saved;
    EXPECT_TRUE(Contains(saved, "1 NAME Anders /\xC3\x85kesson/\r\n")) << saved;
    EXPECT_TRUE(Contains(ReadAll(dir_.File("r.json")), "\"version\": \"7.0\", \"mode\": \"strict\""));
    // Our own output is skipped unless asked for.
    EXPECT_TRUE(Contains(RunCli({"--gedcom-version", "7.0", target}).err, "hoppas över")) << target;
    const std::string again = dir_.File("again.ged");
    std::filesystem::copy_file(target, again);
    ASSERT_EQ(RunCli({"--gedcom-version", "7.0", again}).status, 0);
    EXPECT_EQ(ReadAll(dir_.File("againCorr_GEDCOM7.ged")), saved);
}

// A 7.0 file read back: kvistra-cli --gedcom-version 7.0 on a 7.0 file it
// wrote (from the fixtures and a generated export of 100,000 persons) gives
// the same bytes and names no change in the error list.
TEST_F(Cli, Gedcom7FileReadBackGivesTheSameBytesAndNoChange) {
    const std::string data = KVISTRA_CLI_DATA, root = KVISTRA_SOURCE_DIR;
    std::vector<std::pair<std::string, std::string>> sources;  // name, bytes
    for (const char* name : {"conc-split", "gedcom-go-header", "mixed-case-dates", "own-submitter-link",
                             "valued-events", "seven-mappings", "utf16le-without-mark"})
        sources.emplace_back(name, ReadAll(data + "/" + name + ".ged"));
    sources.emplace_back("holger-export", sample_);
    sources.emplace_back("exporter", ReadAll(root + "/tests/engine/data/exporter.ged"));
    kvistra::MemoryLineList generated;
    kvistra::bench::WriteExporterFile(generated, 100000, u"5.5.1");
    const std::vector<std::u16string> lines = generated.Lines();
    sources.emplace_back("generated", kvistra::EncodeLines(std::vector<std::u16string_view>(lines.begin(), lines.end()),
                                                           kvistra::kEncAnsi));
    for (const auto& [name, bytes] : sources) {
        SCOPED_TRACE(name);
        const std::string source = dir_.Write(name + ".ged", bytes);
        ASSERT_EQ(RunCli({"--gedcom-version", "7.0", source}).status, 0);
        const std::string seven = ReadAll(dir_.File(name + "Corr_GEDCOM7.ged"));
        ASSERT_TRUE(Contains(seven, "\r\n1 GEDC\r\n2 VERS 7.0\r\n"));
        const std::string again = dir_.Write(name + "-7.ged", seven);
        const Result r = RunCli({"--gedcom-version", "7.0", "--errorlist", again});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(Contains(r.out, ": 0 rättningar, ")) << r.out;
        EXPECT_TRUE(ReadAll(dir_.File(name + "-7Corr_GEDCOM7.ged")) == seven) << "not the same bytes";
        EXPECT_EQ(ReadAll(dir_.File(name + "-7_Errorlist.txt")), "") << "changes named";
    }
}

// A file whose header names 7.0, corrected without --gedcom-version 7.0, is
// taken as 7.0: the bytes of --gedcom-version 7.0 under the same name, a
// notice on standard error, the note first in the error list, the report's
// version 7.0 in strict mode. Nothing writes it back as 5.5 or 5.5.1, nor in
// another encoding than UTF-8: refused, nothing written, exit status 1.
TEST_F(Cli, Gedcom7FileIsTakenAsGedcom7) {
    const std::string first = dir_.Write("s.ged", ReadAll(std::string(KVISTRA_CLI_DATA) + "/seven-mappings.ged"));
    ASSERT_EQ(RunCli({"--gedcom-version", "7.0", first}).status, 0);
    const std::string source = dir_.Write("sju.ged", ReadAll(dir_.File("sCorr_GEDCOM7.ged")));
    const std::string target = dir_.File("sjuCorr_GEDCOM7.ged");
    ASSERT_EQ(RunCli({"--gedcom-version", "7.0", source}).status, 0);
    const std::string seven = ReadAll(target);
    std::filesystem::remove(target);
    const std::string taken = "kvistra-cli: " + source +
                              ": filhuvudet anger GEDCOM 7.0; filen rättas strikt och sparas som GEDCOM 7.0\n";
    const std::string refused = "kvistra-cli: " + source + ": filhuvudet anger GEDCOM 7.0, ";
    struct Case {
        std::vector<std::string> options;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {{}, 0, taken},
        {{"--strict"}, 0, taken},
        {{"-q"}, 0, ""},
        {{"--gedcom-version", "5.5.1"},
         1,
         refused + "som inte kan skrivas om till 5.5.1 (--gedcom-version 7.0 rättar filen som 7.0)\n"},
        {{"--gedcom-version", "5.5"},
         1,
         refused + "som inte kan skrivas om till 5.5 (--gedcom-version 7.0 rättar filen som 7.0)\n"},
        {{"--save-encoding", "ANSI"},
         1,
         refused + "som alltid sparas som UTF-8 (--save-encoding ANSI går inte med en 7.0-fil)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.options));
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"--errorlist", "--report", dir_.File("r.json"), source});
        const Result r = RunCli(args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(std::filesystem::exists(target), c.status == 0);
        if (c.status != 0) continue;
        EXPECT_TRUE(ReadAll(target) == seven) << "not the bytes of --gedcom-version 7.0";
        const std::string errors = ReadAll(dir_.File("sju_Errorlist.txt"));
        const std::size_t text = errors.find("  Felkod: ");
        EXPECT_EQ(errors.substr(text == std::string::npos ? 0 : text + 10, 76),
                  "Filhuvudet anger GEDCOM 7.0: filen r\xE4ttad strikt och sparad som GEDCOM 7.0, ")
            << errors;
        EXPECT_TRUE(Contains(ReadAll(dir_.File("r.json")), "\"version\": \"7.0\", \"mode\": \"strict\""));
        EXPECT_TRUE(Contains(ReadAll(dir_.File("r.json")), "\"gedcom7-input\": 1"));
        std::filesystem::remove(target);
    }
}

TEST_F(Cli, EncodingOptions) {
    const std::string source = CopySample("t.ged");
    struct Case {
        std::vector<std::string> options;
        std::string target, head, charRow;
    };
    const Case cases[] = {
        {{"--save-encoding", "unicode"}, "tCorr_UNICODE.ged", "\xFF\xFE", "1\0 \0C\0H\0A\0R\0 \0U\0N\0I\0C\0O\0D\0E\0"},
        {{"--save-encoding=cp1252"}, "tCorr_ANSI.ged", "0 HEAD", "1 CHAR ANSI\r\n1 FILE Sl\xE4kten"},
        {{"--save-encoding", "Big-Endian"},
         "tCorr_Big_e.ged",
         "\xFE\xFF",
         "\0"
         "1\0 \0C\0H\0A\0R\0 \0B\0i\0g"},
        // Read as UTF-8, the windows-1252 letters cannot be decoded.
        {{"--read-encoding", "utf8"}, "tCorr_UTF-8.ged", "\xEF\xBB\xBF", "1 FILE Sl\xEF\xBF\xBDkten"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        std::vector<std::string> args = c.options;
        args.push_back(source);
        const Result r = RunCli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string saved = ReadAll(dir_.File(c.target));
        EXPECT_EQ(saved.substr(0, c.head.size()), c.head);
        EXPECT_TRUE(Contains(saved, std::string(c.charRow.data(), c.charRow.size())));
    }
}

TEST_F(Cli, StdoutErrorListAndMedia) {
    const std::string source = CopySample("s.ged");
    const Result r = RunCli({"--stdout", "--errorlist", "--media", source});
    ASSERT_EQ(r.status, 0) << r.err;
    // The file on standard output, the summary and the media list on standard error.
    EXPECT_EQ(r.out.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_TRUE(Contains(r.out, "0 TRLR\r\n"));
    EXPECT_TRUE(Contains(r.err, " rader -> (standard ut)\n")) << r.err;
    EXPECT_TRUE(Contains(r.err, "\nAnders /\xC3\x85kesson/;C:\\Bilder\\Anders \xC3\x85kesson.jpg\n")) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir_.File("sCorr_UTF-8.ged")));

    // The error list: windows-1252, no mark, CR LF rows.
    const std::string errors = ReadAll(dir_.File("s_Errorlist.txt"));
    EXPECT_TRUE(Contains(errors, "Anders /\xC5kesson/\r\n"));
    EXPECT_TRUE(Contains(errors, "Rad: "));
    EXPECT_NE(errors.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(errors.substr(errors.size() - 2), "\r\n");
}

TEST_F(Cli, PipeIsReadOnceAndGuessedFromItsBytes) {
    // A pipe cannot be read a second time: the guess must not use it up. A
    // writer that comes a little after the program is waited for.
    const std::string fifo = dir_.File("rör.ged");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const bool check : {false, true}) {
        SCOPED_TRACE(check);
        const pid_t writer = ::fork();
        if (writer == 0) {
            // The second time the writer comes after the program has opened
            // the pipe (a read then would see its end at once).
            if (check) ::usleep(700 * 1000);
            const int fd = ::open(fifo.c_str(), O_WRONLY);
            const bool ok = ::write(fd, sample_.data(), sample_.size()) == static_cast<ssize_t>(sample_.size());
            ::close(fd);
            // A program that opens the pipe again would wait for ever: give
            // it an end after a while, so that the test fails instead.
            for (;;) {
                ::sleep(2);
                const int again = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                if (again >= 0) ::close(again);
            }
            ::_exit(ok ? 0 : 1);
        }
        std::vector<std::string> args = {"--stdout", fifo};
        if (check) args.insert(args.begin(), "--check");
        const Result piped = RunCli(args);
        ::kill(writer, SIGKILL);
        ::waitpid(writer, nullptr, 0);
        args.back() = CopySample("fil.ged");
        const Result file = RunCli(args);
        EXPECT_EQ(piped.status, 0) << piped.err;
        EXPECT_EQ(piped.out, file.out);
        EXPECT_TRUE(Contains(piped.err, fifo + ": ")) << piped.err;
    }
}

TEST_F(Cli, MissingFileFolderAndEmptyFileAreReportedAndTheOthersStillDone) {
    const std::string good = CopySample("good.ged");
    const std::string missing = dir_.File("saknas.ged");
    const std::string folder = dir_.File("mapp.ged");
    std::filesystem::create_directory(folder);
    const std::string empty = dir_.Write("tom.ged", "");
    const Result r = RunCli({missing, folder, empty, good});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kvistra-cli: Kan inte läsa " + missing + ": " + kvistra::SystemErrorText(ENOENT) +
                         "\nkvistra-cli: Kan inte läsa " + folder + ": " + kvistra::SystemErrorText(EISDIR) +
                         "\nkvistra-cli: Kan inte rätta " + empty + ": filen är tom\n");
    EXPECT_TRUE(Contains(r.out, good + ": ")) << r.out;
    EXPECT_TRUE(std::filesystem::exists(dir_.File("goodCorr_UTF-8.ged")));
    EXPECT_EQ(dir_.EntryCount(), 4);  // good.ged, its output, the folder, the empty file
}

// The --check report of one file: the problem lines under each heading and
// the counts of the closing line.
struct CheckReport {
    bool found = false;
    std::vector<std::string> source, corrected;
    int errorsBefore = -1, warningsBefore = -1, errorsAfter = -1, warningsAfter = -1;
};

CheckReport ParseCheck(const std::string& text) {
    CheckReport r;
    std::smatch m;
    static const std::regex kBlock(
        "Källfil:\n((?:Rad|Filen) [^\n]*\n)*Rättad fil:\n((?:Rad|Filen) [^\n]*\n)*"
        "([0-9]+) fel, ([0-9]+) varning(?:ar)? -> ([0-9]+) fel, ([0-9]+) varning(?:ar)?\n$");
    const std::size_t at = text.find("Källfil:\n");  // the first heading
    if (at == std::string::npos) return r;
    const std::string block = text.substr(at);
    if (!std::regex_match(block, m, kBlock)) return r;
    r.found = true;
    const std::string sourceHead = "Källfil:\n", correctedHead = "Rättad fil:\n";
    const std::size_t split = block.find(correctedHead);
    const std::size_t correctedAt = split + correctedHead.size();
    auto lines = [](const std::string& part) {
        std::vector<std::string> out;
        for (std::size_t b = 0, e; (e = part.find('\n', b)) != std::string::npos; b = e + 1)
            out.push_back(part.substr(b, e - b));
        return out;
    };
    r.source = lines(block.substr(sourceHead.size(), split - sourceHead.size()));
    const std::size_t closingAt = block.rfind('\n', block.size() - 2) + 1;
    r.corrected = lines(block.substr(correctedAt, closingAt - correctedAt));
    r.errorsBefore = std::stoi(m[3]);
    r.warningsBefore = std::stoi(m[4]);
    r.errorsAfter = std::stoi(m[5]);
    r.warningsAfter = std::stoi(m[6]);
    return r;
}

int CountErrors(const std::vector<std::string>& lines) {
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return Contains(l, ": fel: "); }));
}

TEST_F(Cli, CheckReportsTheSampleBeforeAndAfter) {
    const std::string source = CopySample("s.ged");
    ASSERT_EQ(RunCli({source}).status, 0);
    const std::string plain = ReadAll(dir_.File("sCorr_UTF-8.ged"));

    const Result r = RunCli({"--check", source});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(Contains(r.out, source + ": ")) << r.out;
    const CheckReport check = ParseCheck(r.out);
    ASSERT_TRUE(check.found) << r.out;
    // The lines under each heading are the problems the closing line counts.
    EXPECT_EQ(CountErrors(check.source), check.errorsBefore);
    EXPECT_EQ(static_cast<int>(check.source.size()), check.errorsBefore + check.warningsBefore);
    EXPECT_EQ(CountErrors(check.corrected), check.errorsAfter);
    EXPECT_EQ(static_cast<int>(check.corrected.size()), check.errorsAfter + check.warningsAfter);
    EXPECT_GT(check.errorsBefore, 5);
    EXPECT_LT(check.errorsAfter, check.errorsBefore);
    // The source as read: windows-1252 text under "CHAR ANSEL", a Holger tag.
    EXPECT_TRUE(Contains(r.out, "Rad 10: fel: CHAR anger ANSEL men filen är kodad som ANSI (okänd)\n")) << r.out;
    EXPECT_TRUE(Contains(r.out, "varning: egen tagg _HDC")) << r.out;
    // Checking changes nothing in what is saved.
    EXPECT_EQ(ReadAll(dir_.File("sCorr_UTF-8.ged")), plain);
}

TEST_F(Cli, CheckWithStdoutKeepsTheFileCleanAndReportsOnStandardError) {
    const std::string source = CopySample("s.ged");
    const std::string plain = RunCli({"--stdout", source}).out;
    const Result r = RunCli({"--stdout", "--check", source});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, plain);
    const CheckReport check = ParseCheck(r.err);
    ASSERT_TRUE(check.found) << r.err;
    EXPECT_LT(check.errorsAfter, check.errorsBefore);
}

TEST_F(Cli, CheckSeesTheSourceAsReadAndTheCorrectedFileAsSaved) {
    // Version 5.5 rewrites the header and saves as ASCII: the source is still
    // checked as the 5.5.1 file it is, and the corrected file holds "?" where
    // ASCII has no letter, so its CHAR ASCII is right.
    const std::string source = CopySample("s.ged");
    const Result r = RunCli({"--check", "--gedcom-version", "5.5", source});
    ASSERT_EQ(r.status, 0) << r.err;
    const CheckReport check = ParseCheck(r.out);
    ASSERT_TRUE(check.found) << r.out;
    const auto mentions = [](const std::vector<std::string>& lines, const std::string& part) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return Contains(l, part); });
    };
    EXPECT_TRUE(mentions(check.source, "i GEDCOM 5.5.1")) << r.out;
    EXPECT_FALSE(mentions(check.corrected, "CHAR anger")) << r.out;
    EXPECT_LT(check.errorsAfter, check.errorsBefore);
}

// A hand-written GEDCOM 5.5.1 file that the standard holds valid; "%CHAR%"
// is replaced by the character set of the case.
constexpr const char* kValid551 =
    "0 HEAD\r\n1 SOUR KVISTRA\r\n2 VERS 1.0\r\n1 SUBM @U1@\r\n1 GEDC\r\n2 VERS 5.5.1\r\n"
    "2 FORM LINEAGE-LINKED\r\n1 CHAR %CHAR%\r\n0 @U1@ SUBM\r\n1 NAME Åsa Öberg\r\n"
    "0 @I1@ INDI\r\n1 NAME Anders /Åkesson/\r\n1 SEX M\r\n1 BIRT\r\n2 DATE ABT 1850\r\n2 PLAC Ängelholm\r\n"
    "1 DEAT\r\n2 DATE BET 1 JAN 1920 AND 1921\r\n1 NOTE Bonde i Norra\r\n2 CONC  Vram.\r\n2 CONT Flyttade 1880.\r\n"
    "1 OBJE\r\n2 FILE anders.jpg\r\n3 FORM jpg\r\n2 TITL Anders\r\n1 FAMS @F1@\r\n"
    "0 @I2@ INDI\r\n1 NAME Märta /Persdotter/\r\n1 SEX F\r\n1 FAMS @F1@\r\n"
    "0 @F1@ FAM\r\n1 HUSB @I1@\r\n1 WIFE @I2@\r\n1 MARR\r\n2 DATE FROM 1870 TO 1871\r\n2 PLAC Förslöv\r\n"
    "0 TRLR\r\n";

std::string Utf16Le(const std::string& utf8) {
    std::string out;
    for (const char16_t c : kvistra::FromUtf8(utf8)) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

TEST_F(Cli, CheckOfAValidFileFindsNothing) {
    struct Case {
        std::string name, charValue;
        bool utf16, mark;
        std::vector<std::string> options;
        std::string closing;
    };
    const Case cases[] = {
        {"utf8.ged", "UTF-8", false, true, {}, "0 fel, 0 varningar -> 0 fel, 0 varningar\n"},
        {"unicode.ged",
         "UNICODE",
         true,
         true,
         {"--save-encoding", "unicode"},
         "0 fel, 0 varningar -> 0 fel, 0 varningar\n"},
        // Without its mark the UTF-16 source gets a warning; the saved file has one.
        {"nomark.ged",
         "UNICODE",
         true,
         false,
         {"--read-encoding", "unicode", "--save-encoding", "unicode"},
         "0 fel, 1 varning -> 0 fel, 0 varningar\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = kValid551;
        text.replace(text.find("%CHAR%"), 6, c.charValue);
        const std::string bytes = c.utf16 ? (c.mark ? "\xFF\xFE" : "") + Utf16Le(text)
                                          : (c.mark ? "\xEF\xBB\xBF" : "") + text;
        std::vector<std::string> args = c.options;
        args.push_back("--check");
        args.push_back(dir_.Write(c.name, bytes));
        const Result r = RunCli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(r.out.ends_with(c.closing)) << r.out;
        EXPECT_TRUE(ParseCheck(r.out).found) << r.out;
    }
}

// ANSEL: a file in it is guessed and read with its letters; a 5.5 file keeps
// its letters when saved as ANSEL, which the ASCII warning names.
TEST_F(Cli, AnselIsReadAndWritten) {
    std::string text = kValid551;
    text.replace(text.find("%CHAR%"), 6, "ANSEL");
    kvistra::DecodedText rows = kvistra::DecodeBytes(text, kvistra::kEncUtf8);
    const std::string ansel = dir_.Write("ansel.ged", kvistra::EncodeLines(rows.lines, kvistra::kEncAnsel));
    ASSERT_TRUE(Contains(ReadAll(ansel),
                         "1 NAME Anders /\xEA"
                         "Akesson/\r\n"));
    Result r = RunCli({"--check", ansel});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.ends_with("0 fel, 0 varningar -> 0 fel, 0 varningar\n")) << r.out;
    const std::string utf8 = ReadAll(dir_.File("anselCorr_UTF-8.ged"));
    EXPECT_TRUE(Contains(utf8, "1 CHAR UTF-8\r\n"));
    EXPECT_TRUE(Contains(utf8,
                         "1 NAME \xC3\x85sa \xC3\x96"
                         "berg\r\n"));
    EXPECT_TRUE(Contains(utf8, "2 PLAC F\xC3\xB6rsl\xC3\xB6v\r\n"));

    std::string text55 = kValid551;
    text55.replace(text55.find("%CHAR%"), 6, "UTF-8");
    text55.replace(text55.find("2 VERS 5.5.1"), 12, "2 VERS 5.5");
    const std::string source = dir_.Write("v55.ged", text55);
    r = RunCli({source});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(r.err, "tecken kan inte sparas som ASCII, första på rad 10; --save-encoding ANSEL behåller"))
        << r.err;
    r = RunCli({"--save-encoding", "ansel", source});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string saved = ReadAll(dir_.File("v55Corr_ANSEL.ged"));
    EXPECT_TRUE(Contains(saved, "1 CHAR ANSEL\r\n"));
    EXPECT_TRUE(Contains(saved,
                         "1 NAME \xEA"
                         "Asa \xE8"
                         "Oberg\r\n"));
    // Read back (guessed as ANSEL): the same letters.
    const std::string back = dir_.Write("back.ged", saved);
    r = RunCli({"--save-encoding", "UTF-8", back});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(ReadAll(dir_.File("backCorr_UTF-8.ged")),
                         "1 NAME \xC3\x85sa \xC3\x96"
                         "berg\r\n"));
}

// Strict mode saves a 5.5 file as ANSEL when the ASCII its version chose
// would lose letters: read from the file as it goes and read whole (--check);
// not without --strict, not when ASCII is asked for, not for a text that
// ASCII holds. The file is the one --save-encoding ANSEL gives, with a
// correction more and its line in the error list. The choice is made on the
// written text: the name of a submitter record that the correction adds
// counts, the letters of a row that it removes do not.
TEST_F(Cli, StrictSavesA55FileAsAnselWhenAsciiWouldLoseLetters) {
    std::string letters = kValid551;
    letters.replace(letters.find("%CHAR%"), 6, "UTF-8");
    letters.replace(letters.find("2 VERS 5.5.1"), 12, "2 VERS 5.5");
    std::string plain = letters;
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"\xC3\x85", "A"},
                                   {"\xC3\x96", "O"},
                                   {"\xC3\x84", "A"},
                                   {"\xC3\xA4", "a"},
                                   {"\xC3\xB6", "o"}})
        for (std::size_t at = plain.find(from); at != std::string::npos; at = plain.find(from))
            plain.replace(at, from.size(), to);
    ASSERT_TRUE(std::all_of(plain.begin(), plain.end(), [](char c) { return c > 0; }));
    const std::string note = "Sparad som ANSEL: ASCII kan inte h\xE5lla \xE5, \xE4, \xF6 och filens andra tecken, ";
    // Pure ASCII without a submitter record, which the correction adds.
    std::string unnamed = plain;
    unnamed.erase(unnamed.find("0 @U1@ SUBM\r\n1 NAME Asa Oberg\r\n"), 30);
    // Letters only below one of Holger's own tags, which goes with them.
    std::string removed = plain;
    removed.insert(removed.find("0 @I2@"), "1 _HDC\r\n2 NOTE M\xC3\xA4rta\r\n");

    struct Case {
        std::string name;
        const std::string* text;
        std::vector<std::string> options;
        std::string target;
        bool noted;
        std::u16string row;  // a row of the written file
    };
    const Case cases[] = {
        {"streamed", &letters, {"--strict"}, "streamedCorr_ANSEL.ged", true, u"1 NAME Åsa Öberg"},
        {"whole", &letters, {"--strict", "--check"}, "wholeCorr_ANSEL.ged", true, u"1 NAME Åsa Öberg"},
        {"asked",
         &letters,
         {"--strict", "--save-encoding", "ANSEL"},
         "askedCorr_ANSEL.ged",
         false,
         u"1 NAME Åsa Öberg"},
        {"default", &letters, {}, "defaultCorr_ASCII.ged", false, u"1 NAME ?sa ?berg"},
        {"ascii",
         &letters,
         {"--strict", "--save-encoding", "ASCII"},
         "asciiCorr_ASCII.ged",
         false,
         u"1 NAME ?sa ?berg"},
        {"plain", &plain, {"--strict"}, "plainCorr_ASCII.ged", false, u"1 NAME Asa Oberg"},
        {"unnamed", &unnamed, {"--strict"}, "unnamedCorr_ANSEL.ged", true, u"1 NAME Okänd inskickare"},
        {"unnamedWhole",
         &unnamed,
         {"--strict", "--check"},
         "unnamedWholeCorr_ANSEL.ged",
         true,
         u"1 NAME Okänd inskickare"},
        {"removed", &removed, {"--strict"}, "removedCorr_ASCII.ged", false, u"1 NAME Asa Oberg"},
        {"removedWhole", &removed, {"--strict", "--check"}, "removedWholeCorr_ASCII.ged", false, u"1 NAME Asa Oberg"},
    };
    std::map<std::string, int> corrections;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.options;
        args.push_back("--errorlist");
        args.push_back(dir_.Write(c.name + ".ged", *c.text));
        const Result r = RunCli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(
            r.out, m, std::regex(": ([0-9]+) r\xC3\xA4ttningar, [0-9]+ rader -> .*/" + c.target + "\n")))
            << r.out;
        corrections[c.name] = std::stoi(m[1]);
        const std::string saved = ReadAll(dir_.File(c.target));
        const bool ansel = c.target.ends_with("ANSEL.ged");
        EXPECT_TRUE(Contains(saved, ansel ? "1 CHAR ANSEL\r\n" : "1 CHAR ASCII\r\n"));
        // ASCII loses the letters, with the warning; ANSEL keeps them.
        EXPECT_EQ(Contains(r.err, "tecken kan inte sparas som ASCII"), !ansel && c.text == &letters) << r.err;
        const std::string errors = ReadAll(dir_.File(c.name + "_Errorlist.txt"));
        EXPECT_EQ(Contains(errors, "  Felkod: " + note), c.noted) << errors;
        const kvistra::DecodedText back = kvistra::DecodeBytes(saved, ansel ? kvistra::kEncAnsel : kvistra::kEncAscii);
        EXPECT_NE(std::find(back.lines.begin(), back.lines.end(), c.row), back.lines.end()) << saved;
        EXPECT_EQ(Contains(saved, "?"), c.row.find(u'?') != std::u16string::npos) << saved;
    }
    // On standard output nothing goes out before the choice is made.
    EXPECT_EQ(RunCli({"--strict", "--stdout", dir_.File("unnamed.ged")}).out,
              ReadAll(dir_.File("unnamedCorr_ANSEL.ged")));
    EXPECT_EQ(ReadAll(dir_.File("streamedCorr_ANSEL.ged")), ReadAll(dir_.File("askedCorr_ANSEL.ged")));
    EXPECT_EQ(ReadAll(dir_.File("wholeCorr_ANSEL.ged")), ReadAll(dir_.File("askedCorr_ANSEL.ged")));
    // Counted as a change (and its entry of the error list, as every entry is).
    EXPECT_GT(corrections["streamed"], corrections["asked"]);
    EXPECT_EQ(corrections["whole"], corrections["streamed"]);
}

TEST_F(Cli, CheckReportFollowsTheSummaryOfItsOwnFile) {
    std::string text = kValid551;
    text.replace(text.find("%CHAR%"), 6, "UTF-8");
    const std::string valid = dir_.Write("valid.ged", text);
    const std::string sample = CopySample("sample.ged");
    const Result r = RunCli({"--check", valid, sample});
    ASSERT_EQ(r.status, 0) << r.err;
    // With several files each line of the report names its file: the
    // source's problems the source, the corrected file's the corrected file.
    const std::string corrected = dir_.File("sampleCorr_UTF-8.ged");
    const std::regex order(valid + ": [^\n]*\nKällfil:\nRättad fil:\n" + valid +
                           ": 0 fel, 0 varningar -> 0 fel, 0 varningar\n" + sample + ": [^\n]*\nKällfil:\n(" + sample +
                           ": Rad [^\n]*\n)+Rättad fil:\n(" + corrected + ": Rad [^\n]*\n)*" + sample +
                           ": [1-9][0-9]* fel, [^\n]*\n");
    EXPECT_TRUE(std::regex_match(r.out, order)) << r.out;
}

// A run of kvistra-cli started by hand: standard input from a file (empty:
// /dev/null), standard output into a descriptor (-1: a file), standard error
// into a file.
class Started {
public:
    Started(const std::vector<std::string>& args, const std::string& in = {}, int out = -1) {
        outPath_ = capture_.File("out");
        errPath_ = capture_.File("err");
        pid_ = ::fork();
        if (pid_ == 0) {
            const int input = ::open(in.empty() ? "/dev/null" : in.c_str(), O_RDONLY);
            const int output = out >= 0 ? out : ::open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            const int err = ::open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            ::dup2(input, STDIN_FILENO);
            ::dup2(output, STDOUT_FILENO);
            ::dup2(err, STDERR_FILENO);
            ::setenv("LC_ALL", "C", 1);
            ::alarm(120);
            std::vector<std::string> argv = {KVISTRA_CLI};
            argv.insert(argv.end(), args.begin(), args.end());
            Exec(argv);
        }
    }
    pid_t Pid() const { return pid_; }
    Result Wait() { return Collect(pid_, outPath_, errPath_); }

private:
    TempDir capture_;
    std::string outPath_, errPath_;
    pid_t pid_ = -1;
};

// The sample with its first person renamed: another file that corrects to
// other bytes.
std::string OtherSample(const std::string& sample) {
    std::string other = sample;
    const std::size_t at = other.find("Anders");
    other.replace(at, 6, "Nils");
    return other;
}

// Two files of one run whose output names are the same, by letter case and by
// a blank: the first is corrected, the second is not and says why; exit 1.
TEST_F(Cli, OneRunNeverWritesTheSameOutputTwice) {
    struct Case {
        std::string first, second, target;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        {"a.GED", "a.ged", "aCorr_UTF-8.ged", {}},
        {"Min Släkt.ged", "MinSläkt.ged", "MinSläktCorr_UTF-8.ged", {}},
        // The error list alone collides too: its name drops the blank as well.
        {"Två Led.ged", "TvåLed.ged", "TvåLedCorr_UTF-8.ged", {"--errorlist"}},
        // Named twice: the second is the same output.
        {"twice.ged", "twice.ged", "twiceCorr_UTF-8.ged", {"--dry-run"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first + " / " + c.second);
        TempDir dir;
        const std::string first = dir.Write(c.first, sample_);
        const std::string second = c.second == c.first ? first : dir.Write(c.second, OtherSample(sample_));
        std::vector<std::string> args = c.options;
        args.push_back(first);
        args.push_back(second);
        const Result r = RunCli(args);
        EXPECT_EQ(r.status, 1);
        const std::string target = dir.File(c.target);
        EXPECT_TRUE(Contains(r.out, first + ": ")) << r.out;
        EXPECT_FALSE(Contains(r.out, second + ": ") && second != first) << r.out;
        EXPECT_EQ(r.err,
                  "kvistra-cli: " + second + ": samma utdatafil som " + first + " (" + target + "); hoppas över\n");
        const bool dry = !c.options.empty() && c.options[0] == "--dry-run";
        EXPECT_EQ(std::filesystem::exists(target), !dry);
        if (!dry) {
            // The first file's correction, not the second's.
            EXPECT_TRUE(Contains(ReadAll(target), "Anders")) << c.target;
        }
    }
}

// A file named as an output is not corrected again (kvistra-cli *.ged run a
// second time) unless --include-corrected says so; the notice does not change
// the exit status.
TEST_F(Cli, OwnOutputsAreSkippedUnlessIncluded) {
    const std::string source = CopySample("s.ged");
    ASSERT_EQ(RunCli({source}).status, 0);
    const std::string own = dir_.File("sCorr_UTF-8.ged");
    const std::string ansel = dir_.Write("xCorr_ANSEL.ged", ReadAll(own));
    const Result r = RunCli({source, own, ansel});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(
        r.err,
        "kvistra-cli: " + own +
            ": hoppas över, namnet slutar som en rättad fils (Corr_UTF-8.ged); "
            "--include-corrected rättar den ändå\nkvistra-cli: " +
            ansel +
            ": hoppas över, namnet slutar som en rättad fils (Corr_ANSEL.ged); --include-corrected rättar den ändå\n");
    EXPECT_EQ(r.out.find(own + ": "), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(dir_.File("sCorr_UTF-8Corr_UTF-8.ged")));
    EXPECT_EQ(RunCli({"-q", own}).err, "");

    const Result included = RunCli({"--include-corrected", own});
    EXPECT_EQ(included.status, 0) << included.err;
    EXPECT_TRUE(std::filesystem::exists(dir_.File("sCorr_UTF-8Corr_UTF-8.ged")));
}

// SIGINT and SIGTERM during a large file: its temporary file goes, the file
// finished before stays, the last line says how far the run came.
TEST_F(Cli, StopSignalsLeaveNoTemporaryFile) {
    // A large file: its pass takes long enough to be caught in the middle.
    std::string large = sample_.substr(0, sample_.rfind("0 TRLR"));
    const std::string persons = large.substr(large.find("0 @I1@"));
    while (large.size() < (std::size_t{24} << 20)) large += persons;
    large += "0 TRLR\r\n";
    const std::pair<int, int> signals[] = {{SIGINT, 130}, {SIGTERM, 143}};
    for (const auto& [signal, status] : signals) {
        SCOPED_TRACE(signal);
        TempDir dir;
        const std::string small = dir.Write("liten.ged", sample_);
        const std::string big = dir.Write("stor.ged", large);
        Started run({small, big});
        // The large file's temporary output appears once its pass runs.
        bool seen = false;
        for (int i = 0; i < 20000 && !seen; ++i) {
            for (const auto& e : std::filesystem::directory_iterator(dir.path()))
                seen = seen || e.path().filename().string().starts_with(".storCorr_UTF-8.ged.");
            if (!seen) ::usleep(1000);
        }
        ASSERT_TRUE(seen);
        ::kill(run.Pid(), signal);
        const Result r = run.Wait();
        EXPECT_EQ(r.status, status);
        EXPECT_TRUE(std::filesystem::exists(dir.File("litenCorr_UTF-8.ged")));
        EXPECT_EQ(dir.EntryCount(), 3) << "a temporary file is left";
        EXPECT_TRUE(Contains(r.err, std::string("kvistra-cli: avbruten (") + (signal == SIGINT ? "SIGINT" : "SIGTERM") +
                                        "): 1 av 2 filer klara; " + big + " sparades inte\n"))
            << r.err;
    }
}

// Standard output that cannot be written: a full disk ends the run with the
// reason and exit 1 (whatever writes there); a closed pipe ends it quietly
// with 141.
TEST_F(Cli, StandardOutputFailuresAreReported) {
    const std::string source = CopySample("s.ged");
    const std::vector<std::string> cases[] = {{},           {"--check"},       {"--media"},
                                              {"--stdout"}, {"--report", "-"}, {"--help"}};
    const int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    for (const auto& options : cases) {
        SCOPED_TRACE(options.empty() ? "" : options[0]);
        std::vector<std::string> args = options;
        if (options != std::vector<std::string>{"--help"}) args.push_back(source);
        Result r = Started(args, {}, full).Wait();
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.substr(r.err.find("kvistra-cli: kan inte")),
                  "kvistra-cli: kan inte skriva till standard ut: " + kvistra::SystemErrorText(ENOSPC) + "\n");

        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        ::close(pipe[0]);
        r = Started(args, {}, pipe[1]).Wait();
        ::close(pipe[1]);
        EXPECT_EQ(r.status, 141);
        EXPECT_EQ(r.err.find("kan inte skriva"), std::string::npos) << r.err;
    }
    ::close(full);
    // No temporary file is left.
    EXPECT_EQ(dir_.EntryCount(), 2);
}

// "-" is standard input; its corrected file goes to standard output, as
// --stdout gives it.
TEST_F(Cli, DashIsStandardInput) {
    const std::string source = CopySample("s.ged");
    const Result file = RunCli({"--stdout", source});
    ASSERT_EQ(file.status, 0);
    const std::string counts = file.err.substr(source.size(), file.err.find(" -> ") - source.size());
    for (const std::vector<std::string>& args : {std::vector<std::string>{"-"}, {"--stdout", "-"}, {"--check", "-"}}) {
        SCOPED_TRACE(args[0]);
        const Result r = Started(args, source).Wait();
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, file.out);
        EXPECT_TRUE(r.err.starts_with("-" + counts + " -> (standard ut)\n")) << r.err;
    }
    EXPECT_EQ(dir_.EntryCount(), 1);
}

// A dry run reads, corrects and checks, and says what it would write where,
// without writing anything.
TEST_F(Cli, DryRunWritesNothing) {
    const std::string source = CopySample("s.ged");
    const Result real = RunCli({"--check", source});
    ASSERT_EQ(real.status, 0);
    std::filesystem::remove(dir_.File("sCorr_UTF-8.ged"));
    const std::string errors = dir_.File("s_Errorlist.txt");
    const Result r = RunCli({"-n", "--check", "--errorlist", source});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dir_.EntryCount(), 1);
    const std::string summary = real.out.substr(0, real.out.find('\n'));
    EXPECT_TRUE(r.out.starts_with(summary + " (provkörning: skrivs inte)\n" + source + ": fellista -> " + errors +
                                  " (provkörning: skrivs inte)\nKällfil:\n"))
        << r.out;
    // The check is the one of the real run.
    EXPECT_EQ(r.out.substr(r.out.find("Källfil:")), real.out.substr(real.out.find("Källfil:")));
    // Quiet: only the check.
    const Result quiet = RunCli({"--dry-run", "--quiet", "--check", source});
    EXPECT_TRUE(quiet.out.starts_with("Källfil:\n")) << quiet.out;
    EXPECT_EQ(dir_.EntryCount(), 1);
}

// --check=fel: errors left in a corrected file give exit status 3, a file that
// could not be done still 1.
TEST_F(Cli, CheckCanFailOnErrorsLeft) {
    std::string text = kValid551;
    text.replace(text.find("%CHAR%"), 6, "UTF-8");
    const std::string valid = dir_.Write("valid.ged", text);
    const std::string sample = CopySample("sample.ged");
    const struct {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"--check=fel", valid}, 0},
        {{"--check=fel", sample}, 3},
        {{"--check", sample}, 0},
        {{"--check=fel", sample, dir_.File("saknas.ged")}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        EXPECT_EQ(RunCli(c.args).status, c.status);
    }
}

// Permission tests: run as nobody when the tests run as root.
class CliPermissions : public Cli {
protected:
    void SetUp() override {
        if (::geteuid() != 0) return;
        if (RunCli({"--version"}, AsNobody()).status != 0) GTEST_SKIP() << "setpriv cannot start the program as nobody";
    }
    // Makes a path belong to the user who runs the program.
    void Hand(const std::string& path) {
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0) << path;
        }
    }
};

TEST_F(CliPermissions, UnreadableFileIsReportedAndTheOthersStillDone) {
    Hand(dir_.path());
    const std::string locked = CopySample("låst.ged");
    const std::string good = CopySample("good.ged");
    Hand(locked);
    Hand(good);
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    const Result r = RunCli({locked, good}, AsNobody());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kvistra-cli: Kan inte läsa " + locked + ": " + kvistra::SystemErrorText(EACCES) + "\n");
    EXPECT_TRUE(std::filesystem::exists(dir_.File("goodCorr_UTF-8.ged")));
    EXPECT_FALSE(std::filesystem::exists(dir_.File("låstCorr_UTF-8.ged")));
}

TEST_F(CliPermissions, UnwritableFolderKeepsTheOldOutput) {
    Hand(dir_.path());
    const std::string folder = dir_.File("skrivskyddad");
    const std::string source = CopySample("tree.ged", folder);
    const std::string target = folder + "/treeCorr_UTF-8.ged";
    dir_.Write("skrivskyddad/treeCorr_UTF-8.ged", "old");
    const std::string good = CopySample("good.ged");
    Hand(good);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);

    const Result r = RunCli({source, good}, AsNobody());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kvistra-cli: Kan inte skriva " + target + ": " + kvistra::SystemErrorText(EACCES) + "\n");
    EXPECT_EQ(ReadAll(target), "old");
    EXPECT_EQ(ReadAll(source), sample_);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2);
    EXPECT_TRUE(std::filesystem::exists(dir_.File("goodCorr_UTF-8.ged")));
    ::chmod(folder.c_str(), 0755);
}

}  // namespace
