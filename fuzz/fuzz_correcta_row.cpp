// CorrectaRow on arbitrary rows, under one version text that the input picks
// (5.5.1, with its media rules, for half of the inputs; "", 1.0, 5.0, 5.5,
// 7.0 and 5.5.2 share the rest), on a fresh engine, rows in the order the
// input gives them (the engine carries state from row to row).
//
// Properties, for every row:
// - the result holds no empty row, no lone CR and no lone LF, and each of
//   its rows is trimmed, but for the blanks a CONC or CONT row keeps;
// - the result and the row the pass writes after it (FAddRow) are at most
//   one row, plus one for a submitter record that is split, plus the rows
//   that were held back before this row (a released or flushed FORM row);
// - an empty row gives an empty result;
// - a place row with a lower-case name ("2 PLAC lund") comes out unchanged
//   and releases nothing. One such row is put into every run.

#include <array>

#include "FileInput.h"
#include "Gedcom_Convert.h"
#include "TextFile.h"

using namespace kvistra;
using namespace kvistra::fuzz;

namespace {

constexpr std::array<std::u16string_view, 12> kVersions{u"5.5.1", u"",    u"5.5.1", u"1.0", u"5.5.1", u"5.0",
                                                        u"5.5.1", u"5.5", u"5.5.1", u"7.0", u"5.5.1", u"5.5.2"};
constexpr std::size_t kMaxRows = 400;

bool HasLoneBreak(std::u16string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == u'\r' && (i + 1 == s.size() || s[i + 1] != u'\n')) return true;
        if (s[i] == u'\n' && (i == 0 || s[i - 1] != u'\r')) return true;
    }
    return false;
}

void CheckRow(TGedCom_Converts& engine, std::u16string_view row, LineSink& errors, LineSink& media,
              std::u16string_view version) {
    const int heldBefore = Pieces(engine.AddFormCMD());
    const std::u16string result = engine.CorrectaRow(row, &errors, &media);
    // Written out only when a check fails.
    const auto where = [&] {
        return "version \"" + Printable(version) + "\", row \"" + Printable(row) + "\" -> \"" + Printable(result) +
               "\", FAddRow \"" + Printable(engine.AddRow()) + "\"";
    };

    FUZZ_CHECK(!HasLoneBreak(result), where());
    for (std::size_t from = 0; from < result.size();) {
        const std::size_t brk = result.find(u"\r\n", from);
        const std::size_t end = brk == std::u16string::npos ? result.size() : brk;
        const std::u16string_view piece = std::u16string_view(result).substr(from, end - from);
        FUZZ_CHECK(!piece.empty() && IsTrimmedRow(piece, false), where());
        if (brk == std::u16string::npos) break;
        from = brk + 2;
        FUZZ_CHECK(from < result.size(), where());
    }
    if (row.empty()) FUZZ_CHECK(result.empty(), where());

    const int rows = Pieces(result) + Pieces(engine.AddRow());
    const int allowed = 1 + (MaySplit(row) ? 1 : 0) + heldBefore;
    FUZZ_CHECK(rows <= allowed, where() + "\nrows " + std::to_string(rows) + ", allowed " + std::to_string(allowed));

    if (IsSafeRow(row)) {
        FUZZ_CHECK(result == row, where());
        FUZZ_CHECK(engine.AddRow().empty(), where());
    }
    // The file pass writes the released row and clears it.
    engine.TakeAddRow();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = Bytes(data, size);
    const std::u16string text = InputText(bytes);
    std::vector<std::u16string_view> rows;
    SplitLines(text, rows);
    if (rows.size() > kMaxRows) rows.resize(kMaxRows);

    const std::u16string safe = MakeSafeRow(bytes.substr(0, 8));
    const std::size_t safeAt = rows.empty() ? 0 : Hash(bytes) % (rows.size() + 1);

    // Each input runs under one version, the same one every time it runs;
    // over a run every version gets its share.
    const std::u16string_view version = kVersions[(Hash(bytes) >> 16) % kVersions.size()];
    TGedCom_Converts engine(u"kvistra-fuzz", "sv_SE");
    engine.SetFileVer(version);
    MemoryLineList errors, media;
    for (std::size_t i = 0; i <= rows.size(); ++i) {
        if (i == safeAt) CheckRow(engine, safe, errors, media, version);
        if (i < rows.size()) CheckRow(engine, rows[i], errors, media, version);
    }
    CheckRow(engine, u"", errors, media, version);
    for (int i = 0; i < errors.Count(); ++i)
        FUZZ_CHECK(errors.Line(i).find_first_of(u"\r\n") == std::u16string_view::npos, Printable(errors.Line(i)));
    return 0;
}
