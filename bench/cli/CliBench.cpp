// End-to-end benchmark of kvistra-cli: generates a large windows-1252 file in
// the style of a Holger export in a temporary folder, then times kvistra-cli
// on it and, side by side, `iconv -f CP1252 -t UTF-8` of the same file (a plain
// transcoding pass), and reports the program's peak memory.
//
//   kvistra_cli_bench [--dense] [--size MB] [--repeat N] [--keep]
//   kvistra_cli_bench --ansel [--size MB] [--repeat N]
//   kvistra_cli_bench --strict [--dense] [--size MB] [--repeat N]
//   kvistra_cli_bench --gedcom7 [--dense] [--size MB] [--repeat N]
//   kvistra_cli_bench --check [--size MB] [--repeat N] [--cli PATH]
//   kvistra_cli_bench --write FILE [--dense] [--size MB]
//
// --dense: an export in which more than half the rows are corrected and one
// row in six is a date of mixed kinds (ISO, d.m.y, "ca 1850", "1850?",
// "okänt", dates of 25-40 characters).
//
// --ansel compares ANSEL with windows-1252 instead: the same export written in
// ANSEL (guessed as ANSEL) read against the windows-1252 one, both saved as
// UTF-8, and the windows-1252 one saved as ANSEL against it saved as ANSI.
// Goal: each within 1.5x.
//
// --strict compares kvistra-cli --strict with the default correction on the
// same export, in rows per second. Goal: strict mode costs at most 1.5x.
//
// --gedcom7 compares kvistra-cli --gedcom-version 7.0 (the strict pass
// written as GEDCOM 7.0) with kvistra-cli --strict on the same export. Goal:
// writing 7.0 costs at most 1.3x the strict 5.5.1 pass.
//
// --check compares kvistra-cli --check (the built-in checker over the source
// and the corrected file, its report into a file) with the correction alone,
// in wall time and peak memory. Goals: at most 2x the time, 3x the memory.
// --cli runs another build's kvistra-cli (one from before a change).
//
// --write only writes the generated export to FILE and times nothing
// (bench/compare-outputs runs two builds over it).
//
// Each figure is the best of the N runs, the median beside it (and for the
// comparison with iconv the slowest); other work on the machine shows in the
// wall times of both programs.
//
// Goals: kvistra-cli within 3x of iconv's time, peak memory under 4x the
// file's size.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The Latin-1 letters of the templates, from UTF-8 to windows-1252.
std::string Cp1252(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
            out += static_cast<char>((static_cast<unsigned char>(utf8[++i]) & 0x3F) | (c == 0xC3 ? 0xC0 : 0x80));
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

const char* const kGiven[] = {"Anders", "Åsa", "Märta", "Per", "Karin", "Örjan", "Ingrid", "Nils", "Sören", "Kerstin"};
const char* const kSurname[] = {"Åkesson", "Persdotter", "Öberg", "Jönsson", "Bengtsdotter", "Ängström", "Larsson"};
const char* const kPlace[] = {"Ängelholm", "Västra Karup", "Östra Ljungby", "Båstad", "Förslöv", "Höganäs"};
const char* const kDate[] = {"ca 18%02d", "18%02d?",        "12.10.18%02d", "3 MAR 18%02d",
                             "Döpt",      "omkring 18%02d", "18%02d"};

// The same letters in ANSEL: the mark before its letter.
std::string Ansel(std::string_view utf8) {
    static const std::pair<std::string_view, std::string_view> kLetters[] = {
        {"Å",
         "\xEA"
         "A"},
        {"Ä",
         "\xE8"
         "A"},
        {"Ö",
         "\xE8"
         "O"},
        {"å",
         "\xEA"
         "a"},
        {"ä",
         "\xE8"
         "a"},
        {"ö",
         "\xE8"
         "o"},
        {"é",
         "\xE2"
         "e"},
        {"ü",
         "\xE8"
         "u"},
    };
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        bool done = false;
        for (const auto& [from, to] : kLetters)
            if (utf8.substr(i).starts_with(from)) {
                out += to;
                i += from.size();
                done = true;
                break;
            }
        if (!done) out += utf8[i++];
    }
    return out;
}

using Converter = std::string (*)(std::string_view);

void Person(std::string& out, long n, Converter convert) {
    const char* given = kGiven[n % 10];
    const char* surname = kSurname[n % 7];
    char date[3][32];
    for (int k = 0; k < 3; ++k)
        std::snprintf(date[k], sizeof date[k], kDate[(n + k) % 7], static_cast<int>((n + k * 7) % 100));
    char buf[2048];
    std::snprintf(buf, sizeof buf,
                  "0 @I%ld@ INDI\r\n1 NAME %s /%s/\r\n2 GIVN %s\r\n2 SURN %s\r\n1 SEX %s\r\n"
                  "1 BIRT\r\n2 DATE %s\r\n2 PLAC %s\r\n1 CHR\r\n2 DATE %s\r\n2 PLAC %s\r\n"
                  "1 DEAT\r\n2 DATE %s\r\n2 PLAC %s\r\n1 BURI\r\n1 _HDC %ld\r\n1 _H8S 0\r\n1 TITL\r\n"
                  "1 NOTE Bonde i %s, född på gården Åkered.\r\n2 CONT\r\n2 CONT Flyttade till Båstad.\r\n"
                  "1 OBJE\r\n2 FORM jpg\r\n2 FILE C:\\Bilder\\%s %s %ld.jpg\r\n1 FAMS @F%ld@\r\n"
                  "0 @F%ld@ FAM\r\n1 HUSB @I%ld@\r\n1 MARR\r\n1 _HDC 3\r\n",
                  n, given, surname, given, surname, n % 2 ? "F" : "M", date[0], kPlace[n % 6], date[1],
                  kPlace[(n + 1) % 6], date[2], kPlace[(n + 2) % 6], n, kPlace[(n + 3) % 6], given, surname, n, n, n,
                  n);
    out += convert(buf);
}

// Dates as people write them; most are cut or dropped, a few stay.
const char* const kMixedDate[] = {"18%02d-03-12", "12.3.18%02d",
                                  "ca 18%02d",    "18%02d?",
                                  "okänt",        "troligen omkring år 18%02d",
                                  "ABT 18%02d",   "omkr. 12 jun 18%02d",
                                  "3 MAR 18%02d", "efter 1 maj 18%02d men före midsommar",
                                  "Döpt",         "bet 18%02d and 1900"};

// Twelve rows, ten of them corrected and two of them dates.
void DensePerson(std::string& out, long n, Converter convert) {
    const char* given = kGiven[n % 10];
    const char* surname = kSurname[n % 7];
    char date[2][64];
    for (int k = 0; k < 2; ++k)
        std::snprintf(date[k], sizeof date[k], kMixedDate[(n * 2 + k) % 12], static_cast<int>((n + k * 7) % 100));
    char buf[2048];
    std::snprintf(buf, sizeof buf,
                  "0 @I%ld@ INDI\r\n1 NAME %s? /%s/\r\n1 FORE %s\r\n1 BIRT\r\n2 DATE %s\r\n1 CHR\r\n"
                  "1 _HDC %ld\r\n1 REMA Flyttade till %s\r\n1 TITL\r\n1 DEAT\r\n2 DATE %s\r\n"
                  "1 INFO Mer finns i boken om %s\r\n",
                  n, given, surname, given, date[0], n, kPlace[n % 6], date[1], kPlace[(n + 1) % 6]);
    out += convert(buf);
}

// Persons until the file has about bytes, or exactly *persons of them when
// that is not 0; *persons is set to their number.
bool Generate(const std::string& path, std::size_t bytes, Converter convert = Cp1252, long* persons = nullptr,
              bool dense = false) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::string chunk = convert(
        "0 HEAD\r\n1 SOUR HOLGER\r\n2 VERS 8.0\r\n2 NAME Holger\r\n1 DEST ANY\r\n1 DATE 10 DEC 2023\r\n"
        "1 GEDC\r\n2 VERS 5.5.1\r\n2 FORM LINEAGE-LINKED\r\n1 CHAR ANSEL\r\n1 FILE Släkten.ged\r\n"
        "0 @S1@ SUBM\r\n1 NAME Åsa Öberg\r\n");
    std::size_t written = 0;
    const long wanted = persons ? *persons : 0;
    long n = 1;
    for (; wanted > 0 ? n <= wanted : written + chunk.size() < bytes; ++n) {
        if (dense) DensePerson(chunk, n, convert);
        else Person(chunk, n, convert);
        if (chunk.size() > (1u << 20)) {
            written += std::fwrite(chunk.data(), 1, chunk.size(), f);
            chunk.clear();
        }
    }
    if (persons) *persons = n - 1;
    chunk += "\r\n0 TRLR\r\n";
    written += std::fwrite(chunk.data(), 1, chunk.size(), f);
    return std::fclose(f) == 0;
}

struct Run {
    int status = -1;
    double seconds = 0;     // wall clock
    double cpuSeconds = 0;  // user + system
    long maxRssKb = 0;
};

// Runs a program with standard output into a file; wall time and peak memory.
Run Measure(const std::vector<std::string>& args, const std::string& stdoutPath) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, STDOUT_FILENO);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    Run r;
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.maxRssKb = usage.ru_maxrss;
    auto secs = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    r.cpuSeconds = secs(usage.ru_utime) + secs(usage.ru_stime);
    return r;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The runs of one command: the best and the median of the wall and cpu times.
struct Runs {
    std::vector<double> wall, cpu;
    double BestWall() const { return *std::min_element(wall.begin(), wall.end()); }
    double BestCpu() const { return *std::min_element(cpu.begin(), cpu.end()); }
    double MedianWall() const { return Median(wall); }
    double MedianCpu() const { return Median(cpu); }
};

// The runs of each command, taken in turn so that the machine's other work
// falls on all of them alike.
std::vector<Runs> RunsOf(const std::vector<std::vector<std::string>>& commands, const std::string& out, int repeat) {
    std::vector<Runs> runs(commands.size());
    for (int i = 0; i < repeat; ++i)
        for (std::size_t k = 0; k < commands.size(); ++k) {
            const Run r = Measure(commands[k], out);
            if (r.status != 0) {
                std::fprintf(stderr, "failed: %s exit %d\n", commands[k].back().c_str(), r.status);
                std::exit(1);
            }
            runs[k].wall.push_back(r.seconds);
            runs[k].cpu.push_back(r.cpuSeconds);
        }
    return runs;
}

int CompareAnsel(const std::string& dir, std::size_t bytes, int repeat) {
    const std::string cp1252 = dir + "/cp1252.ged", ansel = dir + "/ansel.ged";
    std::printf("Generating the export in windows-1252 and in ANSEL in %s ...\n", dir.c_str());
    long persons = 0;
    if (!Generate(cp1252, bytes, Cp1252, &persons) || !Generate(ansel, bytes, Ansel, &persons)) {
        std::perror(dir.c_str());
        return 1;
    }
    const std::vector<std::vector<std::string>> commands = {
        {KVISTRA_CLI, "--save-encoding", "UTF-8", cp1252},
        {KVISTRA_CLI, "--save-encoding", "UTF-8", ansel},
        {KVISTRA_CLI, "--save-encoding", "ANSI", cp1252},
        {KVISTRA_CLI, "--save-encoding", "ANSEL", cp1252},
    };
    const std::vector<Runs> runs = RunsOf(commands, dir + "/cli.out", repeat);
    const char* const names[] = {"read windows-1252", "read ANSEL", "save windows-1252", "save ANSEL"};
    for (std::size_t k = 0; k < runs.size(); ++k)
        std::printf("%-18s %7.3f s wall %7.3f s cpu\n", names[k], runs[k].BestWall(), runs[k].BestCpu());
    for (std::size_t k = 0; k < runs.size(); k += 2) {
        const double wall = runs[k + 1].BestWall() / runs[k].BestWall(),
                     cpu = runs[k + 1].BestCpu() / runs[k].BestCpu();
        std::printf("%s ANSEL/windows-1252 %5.2fx wall %5.2fx cpu  (goal < 1.5x)  %s\n", k == 0 ? "read" : "save", wall,
                    cpu, cpu < 1.5 ? "ok" : "MISSED");
    }
    // Read as ANSEL, the ANSEL export gives the very file the windows-1252 one gives.
    const auto whole = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const bool same = whole(dir + "/cp1252Corr_UTF-8.ged") == whole(dir + "/anselCorr_UTF-8.ged");
    std::printf("ANSEL export read as ANSEL: %s\n", same ? "same UTF-8 file as from windows-1252" : "DIFFERENT FILE");
    if (same) std::filesystem::remove_all(dir);
    else std::printf("kept %s\n", dir.c_str());
    return same ? 0 : 1;
}

// seven: 7.0 against strict mode; else strict mode against the default correction.
int CompareStrict(const std::string& dir, std::size_t bytes, bool dense, int repeat, bool seven) {
    const std::string source = dir + "/export.ged";
    std::printf("Generating the export%s in %s ...\n", dense ? " (dense)" : "", dir.c_str());
    if (!Generate(source, bytes, Cp1252, nullptr, dense)) {
        std::perror(source.c_str());
        return 1;
    }
    long rows = 0;
    {
        std::ifstream in(source, std::ios::binary);
        rows = std::count(std::istreambuf_iterator<char>(in), {}, '\n');
    }
    const std::vector<Runs> runs = seven ? RunsOf({{KVISTRA_CLI, "--strict", source},
                                                   {KVISTRA_CLI, "--gedcom-version", "7.0", source}},
                                                  dir + "/cli.out", repeat)
                                         : RunsOf({{KVISTRA_CLI, source}, {KVISTRA_CLI, "--strict", source}},
                                                  dir + "/cli.out", repeat);
    const char* const names[] = {seven ? "strict" : "default", seven ? "7.0" : "strict"};
    const double goal = seven ? 1.3 : 1.5;
    for (std::size_t k = 0; k < runs.size(); ++k)
        std::printf(
            "%-8s %10ld rows %7.3f s wall %7.3f s cpu  %6.2f M rows/s (cpu)   median %7.3f s wall %7.3f s cpu\n",
            names[k], rows, runs[k].BestWall(), runs[k].BestCpu(), static_cast<double>(rows) / runs[k].BestCpu() / 1e6,
            runs[k].MedianWall(), runs[k].MedianCpu());
    const double wall = runs[1].BestWall() / runs[0].BestWall(), cpu = runs[1].BestCpu() / runs[0].BestCpu();
    std::printf("%s/%s %5.2fx wall %5.2fx cpu  (goal < %.1fx)  %s   median %5.2fx wall %5.2fx cpu\n", names[1],
                names[0], wall, cpu, goal, cpu < goal ? "ok" : "MISSED", runs[1].MedianWall() / runs[0].MedianWall(),
                runs[1].MedianCpu() / runs[0].MedianCpu());
    std::filesystem::remove_all(dir);
    return 0;
}

int CompareCheck(const std::string& dir, std::size_t bytes, int repeat, const std::string& cli) {
    const std::string source = dir + "/export.ged";
    std::printf("Generating the export in %s ...\n", dir.c_str());
    if (!Generate(source, bytes)) {
        std::perror(source.c_str());
        return 1;
    }
    const double fileMb = static_cast<double>(std::filesystem::file_size(source)) / (1024 * 1024);
    // Taken in turn, so that the machine's other work falls on both alike.
    Run best[2];
    std::vector<double> wall[2];
    const std::vector<std::string> commands[2] = {{cli, source}, {cli, "--check", source}};
    for (int i = 0; i < repeat; ++i)
        for (int k = 0; k < 2; ++k) {
            const Run r = Measure(commands[k], dir + "/cli.out");
            if (r.status != 0) {
                std::fprintf(stderr, "failed: kvistra-cli%s exit %d\n", k ? " --check" : "", r.status);
                return 1;
            }
            if (i == 0 || r.seconds < best[k].seconds) best[k].seconds = r.seconds, best[k].cpuSeconds = r.cpuSeconds;
            best[k].maxRssKb = std::max(best[k].maxRssKb, r.maxRssKb);
            wall[k].push_back(r.seconds);
        }
    std::printf("input   %8.1f MB\n", fileMb);
    const char* const names[] = {"correct", "--check"};
    for (int k = 0; k < 2; ++k)
        std::printf("%-8s %7.3f s wall %7.3f s cpu   peak memory %7.1f MB   median %.3f s\n", names[k], best[k].seconds,
                    best[k].cpuSeconds, static_cast<double>(best[k].maxRssKb) / 1024, Median(wall[k]));
    const double time = best[1].seconds / best[0].seconds;
    const double memory = static_cast<double>(best[1].maxRssKb) / static_cast<double>(best[0].maxRssKb);
    std::printf("time   --check/correct %6.2fx  (goal <= 2x)  %s\n", time, time <= 2 ? "ok" : "MISSED");
    std::printf("memory --check/correct %6.2fx  (goal <= 3x)  %s\n", memory, memory <= 3 ? "ok" : "MISSED");
    std::filesystem::remove_all(dir);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    double sizeMb = 100;
    int repeat = 1;
    bool keep = false, ansel = false, dense = false, strict = false, check = false, seven = false;
    std::string cliPath = KVISTRA_CLI;
    std::string writeTo;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--size" && i + 1 < argc) sizeMb = std::atof(argv[++i]);
        else if (a == "--repeat" && i + 1 < argc) repeat = std::max(1, std::atoi(argv[++i]));
        else if (a == "--keep") keep = true;
        else if (a == "--ansel") ansel = true;
        else if (a == "--dense") dense = true;
        else if (a == "--strict") strict = true;
        else if (a == "--gedcom7") seven = true;
        else if (a == "--check") check = true;
        else if (a == "--cli" && i + 1 < argc) cliPath = argv[++i];
        else if (a == "--write" && i + 1 < argc) writeTo = argv[++i];
        else {
            std::fprintf(
                stderr,
                "usage: %s [--ansel | --dense | --check] [--strict | --gedcom7] [--size MB] [--repeat N] [--keep]\n"
                "       %s --write FILE [--dense] [--size MB]\n",
                argv[0], argv[0]);
            return 2;
        }
    }
    if (!writeTo.empty()) {
        if (Generate(writeTo, static_cast<std::size_t>(sizeMb * 1024 * 1024), Cp1252, nullptr, dense)) return 0;
        std::perror(writeTo.c_str());
        return 1;
    }

    std::string dir = (std::filesystem::temp_directory_path() / "kvistra-bench-XXXXXX").string();
    if (!::mkdtemp(dir.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    if (ansel) return CompareAnsel(dir, static_cast<std::size_t>(sizeMb * 1024 * 1024), repeat);
    if (check) return CompareCheck(dir, static_cast<std::size_t>(sizeMb * 1024 * 1024), repeat, cliPath);
    if (strict || seven)
        return CompareStrict(dir, static_cast<std::size_t>(sizeMb * 1024 * 1024), dense, repeat, seven);
    const std::string source = dir + "/export.ged";
    std::printf("Generating %.0f MB windows-1252 export%s in %s ...\n", sizeMb,
                dense ? " (dense: most rows corrected, one row in six a date of mixed kinds)" : "", dir.c_str());
    if (!Generate(source, static_cast<std::size_t>(sizeMb * 1024 * 1024), Cp1252, nullptr, dense)) {
        std::perror(source.c_str());
        return 1;
    }
    const double fileMb = static_cast<double>(std::filesystem::file_size(source)) / (1024 * 1024);

    Run cli, iconv;
    double cliWorst = 0, iconvWorst = 0;
    std::vector<double> cliWall, iconvWall;
    for (int i = 0; i < repeat; ++i) {
        const Run c = Measure({KVISTRA_CLI, source}, dir + "/cli.out");
        const Run v = Measure({"iconv", "-f", "CP1252", "-t", "UTF-8", source}, dir + "/iconv.out");
        if (c.status != 0 || v.status != 0) {
            std::fprintf(stderr, "failed: kvistra-cli exit %d, iconv exit %d\n", c.status, v.status);
            return 1;
        }
        if (i == 0 || c.seconds < cli.seconds) cli = c;
        if (i == 0 || v.seconds < iconv.seconds) iconv = v;
        cliWorst = std::max(cliWorst, c.seconds);
        iconvWorst = std::max(iconvWorst, v.seconds);
        cliWall.push_back(c.seconds);
        iconvWall.push_back(v.seconds);
    }
    const double outMb = static_cast<double>(std::filesystem::file_size(dir + "/exportCorr_UTF-8.ged")) / (1024 * 1024);
    const double peakMb = static_cast<double>(cli.maxRssKb) / 1024;
    const double timeRatio = cli.seconds / iconv.seconds;
    const double memRatio = peakMb / fileMb;

    std::printf("input            %8.1f MB (output %.1f MB UTF-8)\n", fileMb, outMb);
    // The best of the runs, the median and the slowest: the machine is shared.
    std::printf("kvistra-cli      %8.3f s wall %7.3f s cpu   peak memory %7.1f MB   median %.3f s   slowest %.3f s\n",
                cli.seconds, cli.cpuSeconds, peakMb, Median(cliWall), cliWorst);
    std::printf("iconv            %8.3f s wall %7.3f s cpu   peak memory %7.1f MB   median %.3f s   slowest %.3f s\n",
                iconv.seconds, iconv.cpuSeconds, static_cast<double>(iconv.maxRssKb) / 1024, Median(iconvWall),
                iconvWorst);
    std::printf("time   cli/iconv %8.2fx  (goal < 3x)  %s   cpu %.2fx   median %.2fx\n", timeRatio,
                timeRatio < 3 ? "ok" : "MISSED", cli.cpuSeconds / iconv.cpuSeconds,
                Median(cliWall) / Median(iconvWall));
    std::printf("memory cli/file  %8.2fx  (goal < 4x)  %s\n", memRatio, memRatio < 4 ? "ok" : "MISSED");

    if (!keep) std::filesystem::remove_all(dir);
    else std::printf("kept %s\n", dir.c_str());
    return 0;
}
