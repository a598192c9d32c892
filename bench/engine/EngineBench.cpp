// The correction pass over a generated exporter-style file of 1,000,000 rows.
// Prints rows per second and the peak memory of the process.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>

#include "Gedcom_Convert.h"

namespace {

using kvistra::MemoryLineList;

// One person in the exporter's shape: bare events, underscore tags, empty
// TITL and CONT rows, a media link with its FORM row first, odd dates.
const char16_t* const kPerson[] = {
    u"0 @I{}@ INDI",         u"1 NAME Karl? /Svensson/", u"1 SEX M",          u"1 BIRT",
    u"2 DATE ca 1850",       u"2 PLAC Hjo",              u"1 CHR",            u"2 DATE 12 OCT 1850",
    u"1 _HDC 4",             u"1 OBJE",                  u"2 FORM jpg",       u"2 FILE C:\\Bilder\\karl.jpg",
    u"2 TITL",               u"1 DEAT",                  u"2 DATE 1850?",     u"1 BURI",
    u"2 DATE ABT 1899",      u"1 REMA Flyttade till Amerika", u"1 NOTE Hon skrev:", u"2 CONT",
    u"2 CONT mer text om resan", u"1 EVEN",              u"2 TYPE Flyttning", u"2 DATE 12.10.1870",
};

const MemoryLineList& File() {
    static MemoryLineList file = [] {
        MemoryLineList f;
        f.Reserve(1000000, 24000000);
        for (const char16_t* h : {u"0 HEAD", u"1 SOUR HOLGER", u"1 GEDC", u"2 VERS 5.5.1", u"1 CHAR ANSEL",
                                  u"0 @S1@ SUBM", u"1 NAME Holger"})
            f.AppendLine(h);
        int person = 0;
        while (f.Count() < 1000000 - 1) {
            ++person;
            for (const char16_t* row : kPerson) {
                std::u16string r(row);
                if (auto at = r.find(u"{}"); at != std::u16string::npos) {
                    const std::string n = std::to_string(person);
                    r.replace(at, 2, std::u16string(n.begin(), n.end()));
                }
                f.AppendLine(r);
                if (f.Count() == 1000000 - 1) break;
            }
        }
        f.AppendLine(u"0 TRLR");
        return f;
    }();
    return file;
}

void BM_CorrectionPass(benchmark::State& state) {
    const MemoryLineList& raw = File();
    int corrections = 0;
    // The output lists live across iterations: Clear keeps their memory, so
    // the figure is the pass's own work, not the kernel's first touch of
    // fresh pages.
    MemoryLineList corrected, errors, media;
    for (auto _ : state) {
        kvistra::NullProgress progress;
        kvistra::TGedCom_Converts engine(nullptr, u"kvistra", "sv_SE");
        corrections = engine.Convert_Gedcomfile(raw, corrected, errors, media, progress, u"UTF-8");
        benchmark::DoNotOptimize(corrected.Count());
    }
    state.SetItemsProcessed(state.iterations() * raw.Count());
    state.counters["rows"] = raw.Count();
    state.counters["corrections"] = corrections;
    state.counters["rows_per_s"] =
        benchmark::Counter(static_cast<double>(raw.Count()), benchmark::Counter::kIsIterationInvariantRate);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_CorrectionPass)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
