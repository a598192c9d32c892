// Convert_Gedcomfile on arbitrary files, read as the batch program reads
// them, with one kept row put in (FileInput.h): a place, note, occupation,
// title or continuation of lower-case letters, half of them with a rule's
// text in the value.
//
// Properties:
// - up to every input row, the corrected file holds no more rows than the
//   non-empty input rows so far plus the submitter rows that split in two:
//   held FORM rows are written once, later, in place of their own row;
// - every corrected row is non-empty, holds no line break and is trimmed,
//   but for the blanks a CONC or CONT row, or a row before a CONC row (in the
//   corrected file or in the input), keeps;
// - the kept row comes out unchanged, its value too, alone, at its own row
//   number (the last row is followed by the rows still held at the end):
//   the rules take rows, never text inside a value; unless it lies below a
//   removed row: it then goes with that row, and the error list names the
//   rows that went along;
// - the result is the engine's count; progress: maximum = rows / 100
//   rounded half to even, one step per 100 rows; both panes were hidden;
// - a second pass whose source hands it every row's parts worked out
//   beforehand (PartsOfRow, as the batch program's reading thread does)
//   gives the same rows, error list, media list and count.
// Strict mode has a target of its own (fuzz_strict_file).

#include <cmath>

#include "FileInput.h"
#include "FuzzSupport.h"
#include "Gedcom_Convert.h"
#include "TextFile.h"

using namespace kvistra;
using namespace kvistra::fuzz;

namespace {

// Records every appended row with the number of the input row being corrected.
class RecordingSink final : public LineSink {
public:
    explicit RecordingSink(const TGedCom_Converts& engine) : engine_(engine) {}
    void Clear() override {
        rows.Clear();
        at.clear();
    }
    void AppendLine(std::u16string_view line) override {
        rows.AppendLine(line);
        at.push_back(engine_.RowCount());
    }
    void Hide() override { hidden = true; }
    int Count() const { return rows.Count(); }
    std::u16string_view Row(int i) const { return rows.Line(i); }

    MemoryLineList rows;
    std::vector<int> at;
    bool hidden = false;

private:
    const TGedCom_Converts& engine_;
};

int ExpectedProgressMax(int count) { return static_cast<int>(std::nearbyint(count / 100.0)); }

bool TookRowsAlong(const RecordingSink& errors) {
    for (int i = 0; i < errors.Count(); ++i)
        if (errors.Row(i).find(u" underrad") != std::u16string_view::npos) return true;
    return false;
}

// Whether the next non-empty row after input row `row` (1-based) is a CONC
// row, as the pass saw it when it wrote the row: a link structure's held
// FORM row may be written between a row and the CONC row after it.
bool SourceRowNextIsConc(const LineSource& source, int row) {
    for (int j = row; j < source.Count(); ++j)
        if (!source.Line(j).empty()) return TagOf(source.Line(j)) == u"CONC";
    return false;
}

bool SameLines(const LineSource& a, const LineSource& b) {
    if (a.Count() != b.Count()) return false;
    for (int i = 0; i < a.Count(); ++i)
        if (a.Line(i) != b.Line(i)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FileInput input(Bytes(data, size));
    const std::u16string_view safe = input.safe;
    const std::size_t safeAt = input.safeAt;
    const ViewLineList source(input.lines);
    const int count = source.Count();

    TGedCom_Converts engine(u"kvistra-fuzz", "sv_SE");
    RecordingSink corrected(engine), errors(engine);
    MemoryLineList media;
    NullProgress progress;
    const int result = engine.Convert_Gedcomfile(source, corrected, errors, media, progress, input.SaveFileType());

    FUZZ_CHECK(result == engine.CorrectCount(), std::to_string(result));
    FUZZ_CHECK(result >= 0, std::to_string(result));
    FUZZ_CHECK(corrected.hidden && errors.hidden, "");
    FUZZ_CHECK(progress.max == ExpectedProgressMax(count),
               std::to_string(progress.max) + " for " + std::to_string(count));
    FUZZ_CHECK(progress.steps == count / 100, std::to_string(progress.steps));
    FUZZ_CHECK(engine.RowCount() == count, std::to_string(engine.RowCount()));

    for (int i = 0; i < corrected.Count(); ++i) {
        const std::u16string_view row = corrected.Row(i);
        FUZZ_CHECK(!row.empty(), "an empty corrected row");
        const bool nextIsConc = (i + 1 < corrected.Count() && TagOf(corrected.Row(i + 1)) == u"CONC") ||
                                SourceRowNextIsConc(source, corrected.at[static_cast<std::size_t>(i)]);
        FUZZ_CHECK(IsTrimmedRow(row, nextIsConc), Printable(row));
        FUZZ_CHECK(row.find_first_of(u"\r\n") == std::u16string_view::npos, Printable(row));
    }
    for (int i = 0; i < errors.Count(); ++i)
        FUZZ_CHECK(errors.Row(i).find_first_of(u"\r\n") == std::u16string_view::npos, Printable(errors.Row(i)));

    // Output rows so far against input rows so far.
    std::size_t out = 0;
    int allowed = 0;
    for (int r = 1; r <= count; ++r) {
        const std::u16string_view line = source.Line(r - 1);
        if (!line.empty()) allowed += 1 + (MaySplit(line) ? 1 : 0);
        const std::size_t first = out;
        while (out < corrected.at.size() && corrected.at[out] <= r) ++out;
        FUZZ_CHECK(static_cast<int>(out) <= allowed, "after row " + std::to_string(r) + ": " + std::to_string(out) +
                                                         " rows out, " + std::to_string(allowed) + " allowed; row \"" +
                                                         Printable(line) + "\"");
        if (r == static_cast<int>(safeAt) + 1) {
            // After the last row the rows still held are written too.
            const bool last = r == count;
            const auto firstRow = [&] {
                return out > first ? corrected.Row(static_cast<int>(first)) : std::u16string_view();
            };
            // Below a removed row it goes with that row, which the error
            // list then names with its rows.
            if (out == first && TookRowsAlong(errors)) continue;
            FUZZ_CHECK((out - first == 1 || (last && out > first)) && firstRow() == safe,
                       "row " + std::to_string(r) + " \"" + Printable(safe) + "\" gave " + std::to_string(out - first) +
                           " rows, first \"" + Printable(firstRow()) + "\"");
        }
    }
    FUZZ_CHECK(out == corrected.at.size(), "rows written after the last input row");

    TGedCom_Converts again(u"kvistra-fuzz", "sv_SE");
    MemoryLineList corrected2, errors2, media2;
    NullProgress progress2;
    const int result2 = again.Convert_Gedcomfile(LinesWithParts(source), corrected2, errors2, media2, progress2,
                                                 input.SaveFileType());
    FUZZ_CHECK(result2 == result, std::to_string(result2) + " with parts given, " + std::to_string(result));
    FUZZ_CHECK(SameLines(corrected2, corrected.rows) && SameLines(errors2, errors.rows) && SameLines(media2, media),
               "another pass with the parts given");
    return 0;
}
