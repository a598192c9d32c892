// Bad input through kvistra-cli: every file of the table gives a clear
// Swedish message or a sound corrected file, never a crash, a sanitizer
// report or a hang; unreadable files, unwritable folders, a full disk and
// saves that fail half-way leave the source and the earlier corrected file
// byte for byte as they were.
//
// Root reads and writes everything, so the permission cases run the program
// as the user "nobody" (setpriv) when the tests run as root. The full disk is
// a small tmpfs mounted in a mount namespace of its own (a user namespace
// when not root); where the system allows neither, that case is skipped.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ErrorText.h"
#include "../cli/RunCli.h"
#include "../textfile/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace kvistra::testing;  // RunCli, its Result and options, TempDir, ReadAll ...

const std::string kBom = "\xEF\xBB\xBF";

void WriteFile(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        ASSERT_GT(n, 0) << path;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

// No crash, no sanitizer report, no message the program did not mean.
void ExpectClean(const Result& r) {
    EXPECT_GE(r.status, 0) << "killed by signal " << -r.status << "\n" << r.err;
    EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
}

std::set<std::string> Entries(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

std::string Reason(int err) { return kvistra::SystemErrorText(err); }

// A PNG header and then bytes of every value, NULs and breaks among them.
std::string ImageBytes() {
    static const char kHead[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0";
    std::string b(kHead, sizeof kHead - 1);
    std::uint32_t x = 12345;
    for (int i = 0; i < 4000; ++i) {
        x = x * 1103515245u + 12345u;
        b += static_cast<char>(x >> 24);
    }
    return b;
}

std::string Utf16Le(const std::string& ascii) {
    std::string out;
    for (char c : ascii) out += std::string{c, '\0'};
    return out;
}

// Latin-1 text as UTF-16 big-endian.
std::string Utf16Be(const std::string& latin1) {
    std::string out;
    for (char c : latin1) out += std::string{'\0', c};
    return out;
}

const std::string kNotGedcom = "@: ingen GEDCOM-fil (första raden är inte \"0 HEAD\")\n";

std::string Deep(int levels) {
    std::string s = "0 HEAD\n";
    for (int i = 1; i < levels; ++i) s += std::to_string(i) + " NOTE deep\n";
    return s + "0 TRLR\n";
}

int CountRows(const std::string& bytes) {
    int n = 0;
    for (std::size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2)) ++n;
    return n;
}

// ------------------------------------------------------------ the table

struct Case {
    const char* what;
    std::string name;   // the source's file name in the test folder
    std::string bytes;  // its contents
    std::vector<std::string> options;
    int status;                                     // expected exit status
    std::string message;                            // expected standard error; "@" stands for the source path
    std::string output;                             // the corrected file's name; "" when none may appear
    std::function<void(const std::string&)> check;  // on the corrected file's bytes
};

// Every line kvistra-cli writes to standard error starts "kvistra-cli: ".
std::string Prefixed(const std::string& lines) {
    std::string out;
    for (std::size_t at = 0; at < lines.size();) {
        const std::size_t end = lines.find('\n', at);
        out += "kvistra-cli: " + lines.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
        at = end == std::string::npos ? lines.size() : end + 1;
    }
    return out;
}

std::string Expand(std::string text, const std::string& path) {
    for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + path.size()))
        text.replace(at, 1, path);
    return text;
}

TEST(BadInput, TableOfFiles) {
    const std::string longValue(1000000, 'x');
    const Case cases[] = {
        {"empty file", "tom.ged", "", {}, 1, "Kan inte rätta @: filen är tom\n", "", {}},
        {"one byte", "en.ged", "0", {}, 1, kNotGedcom, "", {}},
        {"one byte, not ASCII", "ff.ged", "\xFF", {}, 1, kNotGedcom, "", {}},
        {"binary image", "bild.ged", ImageBytes(), {}, 1, kNotGedcom, "", {}},
        {"binary image, read whole", "bild.ged", ImageBytes(), {"--check"}, 1, kNotGedcom, "", {}},
        {"only blank rows", "blank.ged", " \r\n\r\n\t\r\n", {}, 1, "Kan inte rätta @: filen är tom\n", "", {}},
        {"NUL bytes",
         "nul.ged",
         std::string("0 HEAD\n1 NOTE a\0b\n\0\n0 TRLR\n", 26),
         {},
         1,
         "@: 2 rader innehåller NUL-tecken: fel läskodning?\n",
         "",
         {}},
        {"NUL bytes, read whole",
         "nul.ged",
         std::string("0 HEAD\n1 NOTE a\0b\n0 TRLR\n", 24),
         {"--check"},
         1,
         "@: 1 rad innehåller NUL-tecken: fel läskodning?\n",
         "",
         {}},
        {"NUL bytes read in an encoding given",
         "nul.ged",
         std::string("0 HEAD\n1 NOTE a\0b\n\0\n0 TRLR\n", 26),
         {"--read-encoding", "utf8"},
         0,
         "@: 2 rader innehåller NUL-tecken: fel läskodning?\n",
         "nulCorr_UTF-8.ged",
         [](const std::string& b) {
             EXPECT_NE(b.find(std::string("1 NOTE a\0b\r\n", 12)), std::string::npos);
             EXPECT_EQ(b.substr(b.size() - 8), "0 TRLR\r\n");
         }},
        {"UTF-16 little-endian without a mark",
         "le.ged",
         Utf16Le("0 HEAD\r\n1 NOTE \xE5\r\n0 TRLR\r\n"),
         {},
         0,
         "",
         "leCorr_UTF-8.ged",
         [](const std::string& b) { EXPECT_EQ(b, kBom + "0 HEAD\r\n1 NOTE \xC3\xA5\r\n0 TRLR\r\n"); }},
        {"UTF-16 big-endian without a mark",
         "be.ged",
         Utf16Be("0 HEAD\r\n1 NOTE \xE5\r\n0 TRLR\r\n"),
         {},
         0,
         "",
         "beCorr_UTF-8.ged",
         [](const std::string& b) { EXPECT_EQ(b, kBom + "0 HEAD\r\n1 NOTE \xC3\xA5\r\n0 TRLR\r\n"); }},
        {"invalid UTF-8 (read as windows-1252)",
         "bad8.ged",
         "0 HEAD\n1 NOTE \xC3\x28 \xE2\x82\n0 TRLR\n",
         {},
         0,
         "",
         "bad8Corr_UTF-8.ged",
         [](const std::string& b) {
             EXPECT_NE(b.find("1 NOTE \xC3\x83( \xC3\xA2\xE2\x80\x9A\r\n"), std::string::npos);
         }},
        // Bytes that are not valid in the read encoding: a warning when the
        // encoding was given, else nothing is written.
        {"invalid UTF-8 read as UTF-8",
         "bad8u.ged",
         "0 HEAD\n1 NOTE \xC3\x28 \xE2\x82\n0 TRLR\n",
         {"--read-encoding", "utf8"},
         0,
         "@: 1 rad kunde inte läsas som UTF-8: fel läskodning?\n",
         "bad8uCorr_UTF-8.ged",
         [](const std::string& b) { EXPECT_NE(b.find("1 NOTE \xEF\xBF\xBD( \xEF\xBF\xBD\r\n"), std::string::npos); }},
        {"invalid UTF-8 read as UTF-8, read whole",
         "bad8u.ged",
         "0 HEAD\n1 NOTE \xC3\x28\n2 CONT \xE2\x82\n0 TRLR\n",
         {"--read-encoding", "utf8", "--check"},
         0,
         "@: 2 rader kunde inte läsas som UTF-8: fel läskodning?\n",
         "bad8uCorr_UTF-8.ged",
         {}},
        {"windows-1252 read as UTF-7",
         "sju.ged",
         "0 HEAD\n1 NOTE Sl\xE4kten\n2 CONT \xC5sa\n0 TRLR\n",
         {"--read-encoding", "utf7"},
         0,
         "@: 2 rader kunde inte läsas som UTF-7: fel läskodning?\n",
         "sjuCorr_UTF-8.ged",
         [](const std::string& b) { EXPECT_NE(b.find("1 NOTE Sl\xEF\xBF\xBDkten\r\n"), std::string::npos); }},
        {"UTF-7 read as UTF-7",
         "utf7.ged",
         "0 HEAD\n1 NOTE Sl+AOQ-kten\n0 TRLR\n",
         {"--read-encoding", "utf7"},
         0,
         "",
         "utf7Corr_UTF-8.ged",
         [](const std::string& b) { EXPECT_NE(b.find("1 NOTE Sl\xC3\xA4kten\r\n"), std::string::npos); }},
        {"UTF-16 with an odd number of bytes",
         "udda.ged",
         "\xFF\xFE" + Utf16Le("0 HEAD\r\n0 TRLR\r\n") + "A",
         {},
         1,
         "@: 1 rad kunde inte läsas som UNICODE: fel läskodning?\n",
         "",
         {}},
        {"UTF-16 with an odd number of bytes, read whole",
         "udda.ged",
         "\xFF\xFE" + Utf16Le("0 HEAD\r\n0 TRLR\r\n") + "A",
         {"--check"},
         1,
         "@: 1 rad kunde inte läsas som UNICODE: fel läskodning?\n",
         "",
         {}},
        {"CR-only line ends",
         "cr.ged",
         "0 HEAD\r1 GEDC\r2 VERS 5.5.1\r1 CHAR ANSEL\r0 TRLR\r",
         {},
         0,
         "",
         "crCorr_UTF-8.ged",
         [](const std::string& b) {
             EXPECT_EQ(b, kBom + "0 HEAD\r\n1 GEDC\r\n2 VERS 5.5.1\r\n1 CHAR UTF-8\r\n0 TRLR\r\n");
         }},
        {"a row of 1,000,000 characters",
         "lang.ged",
         "0 HEAD\n1 NOTE " + longValue + "\n0 TRLR\n",
         {},
         0,
         "",
         "langCorr_UTF-8.ged",
         [&](const std::string& b) { EXPECT_EQ(b, kBom + "0 HEAD\r\n1 NOTE " + longValue + "\r\n0 TRLR\r\n"); }},
        {"50 levels deep",
         "djup.ged",
         Deep(50),
         {},
         0,
         "",
         "djupCorr_UTF-8.ged",
         [](const std::string& b) { EXPECT_EQ(CountRows(b), 51); }},
        {"a 0-byte file named .ged", ".ged", "", {}, 1, "Kan inte rätta @: filen är tom\n", "", {}},
        {"a file named .ged",
         ".ged",
         "0 HEAD\n0 TRLR\n",
         {},
         0,
         "",
         "Corr_UTF-8.ged",
         [](const std::string& b) { EXPECT_EQ(b, kBom + "0 HEAD\r\n0 TRLR\r\n"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string source = dir.Write(c.name, c.bytes);
        std::vector<std::string> args = c.options;
        args.push_back(source);
        const Result r = RunCli(args);
        ExpectClean(r);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, Prefixed(Expand(c.message, source)));
        EXPECT_EQ(ReadAll(source), c.bytes) << "the source changed";
        std::set<std::string> expected{c.name};
        if (!c.output.empty()) {
            expected.insert(c.output);
            if (c.check) c.check(ReadAll(dir.File(c.output)));
        }
        EXPECT_EQ(Entries(dir.path()), expected);
    }
}

TEST(BadInput, PlacesThatAreNoFiles) {
    TempDir dir;
    const std::string folder = dir.File("x.ged");
    fs::create_directory(folder);
    const std::string missing = dir.File("borta.ged");
    // A file that went away after it was chosen: its name is all that is left.
    const std::string dangling = dir.File("länk.ged");
    fs::create_symlink(dir.File("försvunnen.ged"), dangling);
    const Result r = RunCli({folder, missing, dangling});
    ExpectClean(r);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, Prefixed("Kan inte läsa " + folder + ": " + Reason(EISDIR) + "\nKan inte läsa " + missing + ": " +
                              Reason(ENOENT) + "\nKan inte läsa " + dangling + ": " + Reason(ENOENT) + "\n"));
    EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{"x.ged", "länk.ged"}));
}

// A named pipe that no program writes to is read as empty after a short
// wait for its writer, never waited for without end. The alarm of RunCli
// would end a wait after two minutes.
TEST(BadInput, NamedPipeWithoutWriter) {
    TempDir dir;
    const std::string pipe = dir.File("rör.ged");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    const Result r = RunCli({pipe});
    ExpectClean(r);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("kvistra-cli: Kan inte ", 0), 0u) << r.err;
}

// A device may never end (/dev/zero) or wait for a person (a terminal): it
// is refused, not read until memory runs out.
TEST(BadInput, DeviceIsRefused) {
    const Result r = RunCli({"/dev/zero"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Kan inte läsa /dev/zero: det är ingen vanlig fil"), std::string::npos) << r.err;
}

// ------------------------------------------------------------ permissions

class Permissions : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) return;
        if (RunCli({"--version"}, AsNobody()).status != 0)
            GTEST_SKIP() << "running as root and setpriv cannot start the program as nobody";
        Hand(dir_.path());
    }
    void Hand(const std::string& path) {
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0) << path;
        }
    }
    TempDir dir_;
};

TEST_F(Permissions, FileWithoutReadPermission) {
    const std::string source = dir_.Write("låst.ged", "0 HEAD\n0 TRLR\n");
    Hand(source);
    ASSERT_EQ(::chmod(source.c_str(), 0200), 0);
    const Result r = RunCli({source}, AsNobody());
    ExpectClean(r);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kvistra-cli: Kan inte läsa " + source + ": " + Reason(EACCES) + "\n");
    EXPECT_EQ(Entries(dir_.path()), std::set<std::string>{"låst.ged"});
}

TEST_F(Permissions, FolderWithoutWritePermission) {
    const std::string folder = dir_.File("skyddad");
    fs::create_directory(folder);
    Hand(folder);
    const std::string source = dir_.Write("skyddad/a.ged", "0 HEAD\n0 TRLR\n");
    const std::string old = dir_.Write("skyddad/aCorr_UTF-8.ged", "tidigare rättad");
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    const Result r = RunCli({source}, AsNobody());
    ::chmod(folder.c_str(), 0755);
    ExpectClean(r);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kvistra-cli: Kan inte skriva " + old + ": " + Reason(EACCES) + "\n");
    EXPECT_EQ(ReadAll(old), "tidigare rättad");
    EXPECT_EQ(ReadAll(source), "0 HEAD\n0 TRLR\n");
    EXPECT_EQ(Entries(folder), (std::set<std::string>{"a.ged", "aCorr_UTF-8.ged"}));
}

// ------------------------------------------------------------ nothing lost

// A source large enough that its corrected file is written in several
// pieces, and its earlier corrected file.
class NothingLost : public ::testing::Test {
protected:
    void SetUp() override {
        std::string rows = "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR ANSEL\n";
        for (int i = 0; rows.size() < 3'000'000; ++i)
            rows += "0 @I" + std::to_string(i) + "@ INDI\n1 NAME Karl /Berg/\n1 BURI\n2 DATE ABT 1850\n";
        rows += "0 TRLR\n";
        source_ = dir_.Write("stor.ged", rows);
        target_ = dir_.File("storCorr_UTF-8.ged");
        ASSERT_EQ(RunCli({source_}).status, 0);
        // The source changes afterwards, so that a new save would differ.
        rows.insert(rows.size() - 7, "0 @I9@ INDI\n");
        WriteFile(source_, rows);
        sourceBytes_ = ReadAll(source_);
        corrected_ = ReadAll(target_);
        ASSERT_GT(corrected_.size(), 2'500'000u);
    }

    void ExpectUnchanged() {
        EXPECT_TRUE(ReadAll(target_) == corrected_) << "the earlier corrected file changed";
        EXPECT_TRUE(ReadAll(source_) == sourceBytes_) << "the source changed";
    }

    RunOptions Failing(std::map<std::string, std::string> env) {
        env["KVISTRA_FAIL_DIR"] = dir_.path() + "/";
        RunOptions o;
        o.env = std::move(env);
        o.preload = KVISTRA_FAILWRITE;
        return o;
    }

    // A save that fails as env makes it fail, with the system's reason
    // error: exit status 1 and the reason named, the source and the earlier
    // corrected file as they were, nothing else left beside them.
    void ExpectSaveRefused(std::map<std::string, std::string> env, int error) {
        const Result r = RunCli({source_}, Failing(std::move(env)));
        ExpectClean(r);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "kvistra-cli: Kan inte skriva " + target_ + ": " + Reason(error) + "\n");
        ExpectUnchanged();
        EXPECT_EQ(Entries(dir_.path()), (std::set<std::string>{"stor.ged", "storCorr_UTF-8.ged"}));
    }

    TempDir dir_;
    std::string source_, target_, sourceBytes_, corrected_;
};

TEST_F(NothingLost, WriteFailsHalfWay) { ExpectSaveRefused({{"KVISTRA_FAIL_AFTER", "1500000"}}, ENOSPC); }

TEST_F(NothingLost, RenameFailsAfterTheWholeFile) { ExpectSaveRefused({{"KVISTRA_FAIL_RENAME", "1"}}, EIO); }

TEST_F(NothingLost, SaveKilledHalfWay) {
    const Result r = RunCli({source_}, Failing({{"KVISTRA_FAIL_AFTER", "1500000"}, {"KVISTRA_FAIL_KILL", "1"}}));
    EXPECT_EQ(r.status, -SIGKILL);
    ExpectUnchanged();
    // Only the half-written temporary file may be left, under a hidden name.
    for (const std::string& name : Entries(dir_.path()))
        if (name != "stor.ged" && name != "storCorr_UTF-8.ged") {
            EXPECT_EQ(name.rfind(".storCorr_UTF-8.ged.", 0), 0u) << name;
        }
}

// The disk fills up while the file is written: a tmpfs with a little room
// left, in a mount namespace of this test alone. The work happens in a child
// process (the namespace's); it reports "" for success, "SKIP ..." or a fault.
std::string FullDiskInNamespace(const std::string& dir) {
    const bool root = ::geteuid() == 0;
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(root ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return std::string("SKIP no mount namespace: ") + std::strerror(errno);
    if (!root) {
        auto put = [](const char* file, const std::string& text) {
            const int fd = ::open(file, O_WRONLY);
            const bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
            if (fd >= 0) ::close(fd);
            return ok;
        };
        put("/proc/self/setgroups", "deny");
        if (!put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n") ||
            !put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n"))
            return "SKIP cannot map the user into a user namespace";
    }
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("SKIP cannot make the mounts private: ") + std::strerror(errno);
    if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=4m") != 0)
        return std::string("SKIP cannot mount a tmpfs: ") + std::strerror(errno);

    // The source, an earlier corrected file, and a filler that leaves 256 KiB.
    std::string rows = "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n";
    for (int i = 0; rows.size() < 700'000; ++i) rows += "0 @I" + std::to_string(i) + "@ INDI\n1 NAME Ann /Ek/\n";
    rows += "0 TRLR\n";
    const std::string source = dir + "/full.ged", target = dir + "/fullCorr_UTF-8.ged";
    const std::string old = "tidigare rättad fil\r\n";
    WriteFile(source, rows);
    WriteFile(target, old);
    {
        const int fd = ::open((dir + "/fyllnad").c_str(), O_WRONLY | O_CREAT, 0644);
        const std::string block(65536, 'f');
        off_t size = 0;
        for (ssize_t n; (n = ::write(fd, block.data(), block.size())) > 0;) size += n;
        if (::ftruncate(fd, size - 256 * 1024) != 0) return "cannot shrink the filler";
        ::close(fd);
    }
    const Result r = RunCli({source});
    std::string fault;
    if (r.status != 1) fault += "exit status " + std::to_string(r.status) + "; ";
    if (r.err != "kvistra-cli: Kan inte skriva " + target + ": " + kvistra::SystemErrorText(ENOSPC) + "\n")
        fault += "message: " + r.err + "; ";
    if (ReadAll(target) != old) fault += "the earlier corrected file changed; ";
    if (ReadAll(source) != rows) fault += "the source changed; ";
    if (Entries(dir) != std::set<std::string>{"full.ged", "fullCorr_UTF-8.ged", "fyllnad"})
        fault += "files left behind; ";
    return fault;
}

TEST(BadInput, FullDisk) {
    TempDir dir;
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        const std::string report = FullDiskInNamespace(dir.path());
        (void)!::write(pipeFds[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string report;
    char buf[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;) report.append(buf, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the namespace child died";
    if (report.rfind("SKIP ", 0) == 0) GTEST_SKIP() << report.substr(5);
    EXPECT_EQ(report, "");
}

}  // namespace
