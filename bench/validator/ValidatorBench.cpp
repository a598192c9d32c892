// The checker on a generated exporter-style file of 100,000 persons, before
// and after the correction pass, and on a GEDCOM 7.0 file of 100,000
// persons (the records of tests/validator/data/valid70.ged repeated, their
// ids numbered). Goal: at least 2 million rows per second.
//
//   validator_bench            the benchmarks
//   validator_bench --report   problem counts by kind, source against
//                              corrected file and strict corrected file,
//                              for 5.5 and 5.5.1
//   validator_bench --report FILE.ged
//                              the same for a file on disk (UTF-8 when its
//                              bytes are UTF-8, else the ANSI code page)
#include <benchmark/benchmark.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ExporterFile.h"
#include "GedcomCheck.h"
#include "Gedcom_Convert.h"
#include "TextFile.h"

namespace {

using kvistra::CheckOptions;
using kvistra::MemoryLineList;

constexpr int kPersons = 100000;

struct Files {
    MemoryLineList source, corrected, strict;
};

const Files& Generated(std::u16string_view version) {
    static Files f55, f551;
    Files& f = version == u"5.5" ? f55 : f551;
    if (f.source.Count() == 0) {
        kvistra::bench::WriteExporterFile(f.source, kPersons, version);
        MemoryLineList errors, media;
        kvistra::NullProgress progress;
        kvistra::TGedCom_Converts engine(u"kvistra", "sv_SE");
        engine.Convert_Gedcomfile(f.source, f.corrected, errors, media, progress, u"UTF-8");
        kvistra::TGedCom_Converts strict(u"kvistra", "sv_SE");
        strict.SetStrict(true);
        strict.Convert_Gedcomfile(f.source, f.strict, errors, media, progress, u"UTF-8");
    }
    return f;
}

// The source read as "okänd" (the ANSI code page), the corrected file saved
// as UTF-8 with its byte-order mark.
CheckOptions SourceOptions() { return CheckOptions{0, false}; }
CheckOptions CorrectedOptions() { return CheckOptions{3, true}; }

void Run(benchmark::State& state, const MemoryLineList& lines, const CheckOptions& options) {
    std::size_t problems = 0;
    for (auto _ : state) {
        auto result = kvistra::CheckGedcom(lines, options);
        problems = result.size();
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["rows"] = lines.Count();
    state.counters["problems"] = static_cast<double>(problems);
    state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(lines.Count()),
                                                      benchmark::Counter::kIsIterationInvariantRate);
}

// The 7.0 family file's header, then its records (from the first after the
// header to the trailer) copies times, each copy's ids ending in "_<copy>".
const MemoryLineList& Generated70() {
    static MemoryLineList file;
    if (file.Count() != 0) return file;
    kvistra::DecodedText text;
    std::string error;
    if (!kvistra::ReadTextFile(KVISTRA_FAMILY70, kvistra::kEncUtf8, text, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    std::vector<std::u16string_view> header, records;
    for (std::u16string_view line : text.lines) {
        if (line == u"0 TRLR") break;
        (records.empty() && !(line.starts_with(u"0 @") && !line.ends_with(u" SUBM")) ? header : records)
            .push_back(line);
    }
    for (auto line : header) file.AppendLine(line);
    constexpr int kCopies = 25000;  // four persons each
    std::u16string row;
    for (int copy = 0; copy < kCopies; ++copy) {
        const std::string tail = "_" + std::to_string(copy);
        for (std::u16string_view line : records) {
            // Every id (@X1@; not an escaped @@) gets the copy's tail.
            row.clear();
            for (std::size_t i = 0; i < line.size(); ++i) {
                const std::size_t close = line[i] == u'@' ? line.find(u'@', i + 1) : std::u16string_view::npos;
                if (close == std::u16string_view::npos || close == i + 1) {
                    row += line[i];
                    continue;
                }
                row.append(line.substr(i, close - i));
                row.append(tail.begin(), tail.end());
                row += u'@';
                i = close;
            }
            file.AppendLine(row);
        }
    }
    file.AppendLine(u"0 TRLR");
    return file;
}

void BM_CheckCorrected551(benchmark::State& s) { Run(s, Generated(u"5.5.1").corrected, CorrectedOptions()); }
void BM_CheckSource551(benchmark::State& s) { Run(s, Generated(u"5.5.1").source, SourceOptions()); }
void BM_CheckCorrected55(benchmark::State& s) { Run(s, Generated(u"5.5").corrected, CorrectedOptions()); }
void BM_Check70(benchmark::State& s) { Run(s, Generated70(), CheckOptions{kvistra::kEncUtf8, false}); }
BENCHMARK(BM_CheckCorrected551)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_CheckSource551)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_CheckCorrected55)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Check70)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

std::string Utf8(std::u16string_view s) {
    std::string out;
    icu::UnicodeString(false, s.data(), static_cast<int32_t>(s.size())).toUTF8String(out);
    return out;
}

void Report(const char* title, const MemoryLineList& lines, const CheckOptions& options) {
    const auto problems = kvistra::CheckGedcom(lines, options);
    const auto summary = kvistra::Summarize(problems);
    std::printf("%s: %d rader, %s\n", title, lines.Count(), Utf8(kvistra::FormatSummary(summary)).c_str());
    // Per kind: the count and up to three different texts.
    std::array<int, kvistra::kProblemKindCount> count{};
    std::array<std::vector<const kvistra::Problem*>, kvistra::kProblemKindCount> examples{};
    for (const auto& p : problems) {
        const auto k = static_cast<std::size_t>(p.kind);
        ++count[k];
        auto& ex = examples[k];
        if (ex.size() < 3 && std::none_of(ex.begin(), ex.end(), [&](const auto* e) { return e->text == p.text; }))
            ex.push_back(&p);
    }
    for (std::size_t k = 0; k < count.size(); ++k) {
        if (!count[k]) continue;
        std::printf("  %-16s %7d\n", std::string(kvistra::KindName(static_cast<kvistra::ProblemKind>(k))).c_str(),
                    count[k]);
        for (const auto* e : examples[k]) std::printf("      %s\n", Utf8(kvistra::FormatProblem(*e)).c_str());
    }
}

}  // namespace

int ReportFile(const std::string& path) {
    const int encoding = kvistra::IsUtf8File(path) ? kvistra::kEncUtf8 : kvistra::kEncUnknown;
    kvistra::DecodedText text;
    std::string error;
    if (!kvistra::ReadTextFile(path, encoding, text, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    MemoryLineList source, corrected, errors, media;
    for (auto line : text.lines) source.AppendLine(line);
    kvistra::NullProgress progress;
    kvistra::TGedCom_Converts engine(u"kvistra", "sv_SE");
    engine.Convert_Gedcomfile(source, corrected, errors, media, progress, u"UTF-8");
    Report(("Källfil " + path).c_str(), source, CheckOptions{encoding, false});
    Report("Rättad fil (UTF-8 med byte-ordningsmärke)", corrected, CorrectedOptions());
    MemoryLineList strictFile;
    kvistra::TGedCom_Converts strict(u"kvistra", "sv_SE");
    strict.SetStrict(true);
    strict.Convert_Gedcomfile(source, strictFile, errors, media, progress, u"UTF-8");
    Report("Strikt rättad fil (UTF-8 med byte-ordningsmärke)", strictFile, CorrectedOptions());
    return 0;
}

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--report") == 0) {
            if (i + 1 < argc) return ReportFile(argv[i + 1]);
            for (std::u16string_view v : {u"5.5", u"5.5.1"}) {
                const Files& f = Generated(v);
                const std::string name = Utf8(v);
                Report(("Källfil " + name).c_str(), f.source, SourceOptions());
                Report(("Rättad fil " + name).c_str(), f.corrected, CorrectedOptions());
                Report(("Strikt rättad fil " + name).c_str(), f.strict, CorrectedOptions());
            }
            Report("GEDCOM 7.0-fil", Generated70(), CheckOptions{kvistra::kEncUtf8, false});
            return 0;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
