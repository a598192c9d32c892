// The correction pass over a generated exporter-style file of about 1,000,000
// rows: persons that differ from one another (names, events, dates, notes,
// media links, families), as bench/validator and the checker see them. Each
// pass fills output lists of its own, as the window does for every run.
// Prints rows per second and the peak memory of the process.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "ExporterFile.h"
#include "Gedcom_Convert.h"

namespace {

using kvistra::MemoryLineList;

// About 21.4 rows a person with the families: 46,700 persons come to about a
// million rows.
constexpr int kPersons = 46700;

const MemoryLineList& File() {
    static const MemoryLineList file = [] {
        MemoryLineList f;
        kvistra::bench::WriteExporterFile(f, kPersons, u"5.5.1");
        return f;
    }();
    return file;
}

void BM_CorrectionPass(benchmark::State& state) {
    const MemoryLineList& raw = File();
    int corrections = 0;
    for (auto _ : state) {
        MemoryLineList corrected, errors, media;
        kvistra::NullProgress progress;
        kvistra::TGedCom_Converts engine(u"kvistra", "sv_SE");
        corrections = engine.Convert_Gedcomfile(raw, corrected, errors, media, progress, u"UTF-8");
        benchmark::DoNotOptimize(corrected.Count());
    }
    state.SetItemsProcessed(state.iterations() * raw.Count());
    state.counters["rows"] = raw.Count();
    state.counters["corrections"] = corrections;
    state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(raw.Count()),
                                                      benchmark::Counter::kIsIterationInvariantRate);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_CorrectionPass)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
