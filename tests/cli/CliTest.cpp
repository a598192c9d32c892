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

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "../textfile/TempDir.h"

namespace {

using kvistra::testing::ReadAll;
using kvistra::testing::TempDir;

constexpr uid_t kNobody = 65534;

struct Result {
    int status = -1;
    std::string out, err;
};

// Runs the program with the C locale (so that the system's reasons are the
// ones strerror gives here), optionally as the user nobody.
Result RunCli(const std::vector<std::string>& args, bool asNobody = false) {
    TempDir capture;
    const std::string outPath = capture.File("out"), errPath = capture.File("err");
    std::vector<std::string> argv;
    if (asNobody && ::geteuid() == 0)
        argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    argv.push_back(KVISTRA_CLI);
    argv.insert(argv.end(), args.begin(), args.end());

    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        ::setenv("LC_ALL", "C", 1);
        std::vector<char*> cargv;
        for (auto& a : argv) cargv.push_back(a.data());
        cargv.push_back(nullptr);
        ::execv(cargv[0], cargv.data());
        ::_exit(127);
    }
    Result r;
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadAll(outPath);
    r.err = ReadAll(errPath);
    return r;
}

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

TEST_F(Cli, HelpAndVersion) {
    const Result help = RunCli({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* opt : {"--read-encoding", "--save-encoding", "--gedcom-version", "--errorlist", "--media",
                            "--stdout", "--locale", "--version", "--help"})
        EXPECT_TRUE(Contains(help.out, opt)) << opt;
    const Result version = RunCli({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(std::regex_match(version.out, std::regex("kvistra-cli [0-9.]+\n"))) << version.out;
}

TEST_F(Cli, UsageErrorsExitWithTwoAndTouchNothing) {
    const std::string file = CopySample("a.ged");
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, "ingen fil angiven"},
        {{"--frobnicate", file}, "okänd flagga: --frobnicate"},
        {{"-x", file}, "okänd flagga: -x"},
        {{"--save-encoding", "latin9", file}, "okänd teckenkodning: latin9"},
        {{"--read-encoding=", file}, "okänd teckenkodning: "},
        {{"--gedcom-version", "5.6", file}, "okänd Gedcom-version: 5.6 (5.5 eller 5.5.1)"},
        {{file, "--read-encoding"}, "flaggan --read-encoding kräver ett värde"},
        {{"--media=ja", file}, "flaggan --media tar inget värde"},
        {{"--stdout", file, file}, "--stdout kan bara användas med en fil"},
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
    ASSERT_TRUE(std::regex_match(r.out, m, std::regex(".*: ([0-9]+) rättningar, ([0-9]+) rader -> (.*)\n")))
        << r.out;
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
    EXPECT_TRUE(std::regex_search(r.err, std::regex(target + ": [0-9]+ tecken kan inte sparas som ASCII, första på rad [0-9]+\n")))
        << r.err;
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
        {{"--save-encoding", "Big-Endian"}, "tCorr_Big_e.ged", "\xFE\xFF", "\0""1\0 \0C\0H\0A\0R\0 \0B\0i\0g"},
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

TEST_F(Cli, MissingFileFolderAndEmptyFileAreReportedAndTheOthersStillDone) {
    const std::string good = CopySample("good.ged");
    const std::string missing = dir_.File("saknas.ged");
    const std::string folder = dir_.File("mapp.ged");
    std::filesystem::create_directory(folder);
    const std::string empty = dir_.Write("tom.ged", "");
    const Result r = RunCli({missing, folder, empty, good});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Kan inte läsa " + missing + ": " + std::strerror(ENOENT) + "\nKan inte läsa " + folder + ": " +
                         std::strerror(EISDIR) + "\nKan inte rätta " + empty + ": filen är tom\n");
    EXPECT_TRUE(Contains(r.out, good + ": ")) << r.out;
    EXPECT_TRUE(std::filesystem::exists(dir_.File("goodCorr_UTF-8.ged")));
    EXPECT_EQ(dir_.EntryCount(), 4);  // good.ged, its output, the folder, the empty file
}

// Permission tests: run as nobody when the tests run as root.
class CliPermissions : public Cli {
protected:
    void SetUp() override {
        if (::geteuid() != 0) return;
        if (RunCli({"--version"}, true).status != 0) GTEST_SKIP() << "setpriv cannot start the program as nobody";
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
    const Result r = RunCli({locked, good}, true);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Kan inte läsa " + locked + ": " + std::strerror(EACCES) + "\n");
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

    const Result r = RunCli({source, good}, true);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Kan inte skriva " + target + ": " + std::strerror(EACCES) + "\n");
    EXPECT_EQ(ReadAll(target), "old");
    EXPECT_EQ(ReadAll(source), sample_);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2);
    EXPECT_TRUE(std::filesystem::exists(dir_.File("goodCorr_UTF-8.ged")));
    ::chmod(folder.c_str(), 0755);
}

}  // namespace
