// The built-in GEDCOM checker on arbitrary files, read as the batch program
// reads them, under every encoding option.
//
// Properties: it never crashes; problems come ordered by row, each row is
// 0 (the whole file) or a row of the file, each text is non-empty and formats
// to a non-empty line; the summary counts the severities; an empty file is
// reported as empty.

#include "FileInput.h"
#include "GedcomCheck.h"
#include "TextFile.h"

using namespace kvistra;
using namespace kvistra::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = Bytes(data, size);
    const std::u16string text = InputText(bytes);
    std::vector<std::u16string_view> rows;
    SplitLines(text, rows);
    const ViewLineList lines(rows);

    CheckOptions options;
    options.encoding = static_cast<int>(Hash(bytes) % (kEncodingCount + 1)) - 1;
    options.byteOrderMark = (Hash(bytes) >> 8) & 1;
    const std::vector<Problem> problems = CheckGedcom(lines, options);

    int errors = 0, warnings = 0, lastRow = 0;
    bool empty = false;
    for (const Problem& p : problems) {
        FUZZ_CHECK(p.row >= lastRow, "problems out of order at row " + std::to_string(p.row));
        FUZZ_CHECK(p.row >= 0 && p.row <= lines.Count(), "row " + std::to_string(p.row));
        FUZZ_CHECK(static_cast<int>(p.kind) < kProblemKindCount, "kind");
        FUZZ_CHECK(!p.text.empty(), std::string(KindName(p.kind)));
        FUZZ_CHECK(!KindName(p.kind).empty(), "kind name");
        FUZZ_CHECK(!FormatProblem(p).empty(), "format");
        (p.severity == Severity::Error ? errors : warnings) += 1;
        empty = empty || p.kind == ProblemKind::EmptyFile;
        lastRow = p.row;
    }
    const CheckSummary summary = Summarize(problems);
    FUZZ_CHECK(summary.errors == errors && summary.warnings == warnings, "summary");
    FUZZ_CHECK(!FormatSummary(summary).empty(), "summary text");
    if (lines.Count() == 0) FUZZ_CHECK(empty, "an empty file not reported");
    return 0;
}
