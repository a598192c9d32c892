// The date rule on arbitrary rows, under three locales of the date test, and
// the GEDCOM date grammar on arbitrary values.
//
// ConvertDate(row, work), with work = the trimmed row plus one blank as the
// record stage passes it. Properties:
// - a row of 25 characters or more comes back unchanged, nothing counted;
// - otherwise work ends up empty, or as it was, or as the row's first six
//   characters, a blank and a piece of the row from character 8 on (the
//   whole rest, or a trimmed piece that the scan cut off the front);
// - work is empty exactly when the whole value is a placeholder ("-", "--",
//   "?", "Döpt"), and the error text then names the row:
//   " \"<trimmed row>\" borttagen, ";
// - a cut never falls inside a number: a piece that begins with a digit
//   follows no digit in the row, and one that begins with a sign follows a
//   blank;
// - a cut never takes a year along: what it cuts off holds no number of
//   three or more digits or above 31;
// - the count rises by one exactly when work differs from the row;
// - the error text grows by nothing, by the removal above, by
//   "<row>-> <work>, " for a changed row, or by
//   " \"<trimmed row>\" inte kortad: ...", for a row left as it was.
// IsGedcomDateValue: never crashes, and blanks around a value change nothing.
// IsWholeNumber agrees with a plain reading of decimal digits.

#include <array>
#include <climits>
#include <memory>

#include "FileInput.h"
#include "Gedcom_Convert.h"
#include "GedcomDate.h"
#include "TextFile.h"
#include "Text.h"

using namespace kvistra;
using namespace kvistra::fuzz;

namespace {

TGedCom_Converts& Engine(int i) {
    static const std::array<std::unique_ptr<TGedCom_Converts>, 3> engines{
        std::make_unique<TGedCom_Converts>(u"kvistra-fuzz", "sv_SE"),
        std::make_unique<TGedCom_Converts>(u"kvistra-fuzz", "en_US"),
        std::make_unique<TGedCom_Converts>(u"kvistra-fuzz", "de_DE"),
    };
    return *engines[static_cast<std::size_t>(i)];
}

void CheckDate(TGedCom_Converts& engine, std::u16string_view row) {
    engine.TakeErrorCode();
    const int counted = engine.CorrectCount();
    const std::u16string initial = std::u16string(text::Trim(row)) + u" ";
    std::u16string work = initial;
    engine.ConvertDate(row, work);
    // Written out only when a check fails.
    const auto where = [&] {
        return "locale " + engine.Dates().LocaleName() + ", row \"" + Printable(row) + "\" -> \"" + Printable(work) +
               "\", error text \"" + Printable(engine.ErrorCode()) + "\"";
    };

    FUZZ_CHECK(engine.CorrectCount() - counted == (work != row ? 1 : 0), where());
    if (row.size() >= 25) {
        FUZZ_CHECK(work == row, where());
        FUZZ_CHECK(engine.ErrorCode().empty(), where());
        return;
    }
    const std::u16string prefix = std::u16string(row.substr(0, 6)) + u" ";
    const bool shaped = std::u16string_view(work).substr(0, prefix.size()) == prefix;
    const std::u16string_view rest = std::u16string_view(work).substr(shaped ? prefix.size() : 0);
    const std::u16string_view tail = row.size() > 7 ? row.substr(7) : std::u16string_view();
    const bool wholeRest = shaped && rest == tail;
    const bool cutPiece = shaped && !rest.empty() && IsTrimmedText(rest) && row.size() > 6 &&
                          row.substr(6).find(rest) != std::u16string_view::npos;
    FUZZ_CHECK(work.empty() || work == initial || wholeRest || cutPiece, where());

    const std::u16string_view value = text::Trim(row.size() > 6 ? row.substr(6) : std::u16string_view());
    const bool placeholder = value == u"-" || value == u"--" || value == u"?" || value == u"D\u00F6pt";
    FUZZ_CHECK(work.empty() == placeholder, where());
    if (placeholder) {
        FUZZ_CHECK(engine.ErrorCode() == u" \"" + std::u16string(text::Trim(row)) + u"\" borttagen, ", where());
        return;
    }
    const std::u16string notCut = u" \"" + std::u16string(text::Trim(row)) + u"\" inte kortad: ";
    if (engine.ErrorCode().starts_with(notCut)) {
        FUZZ_CHECK(work == initial, where());
        FUZZ_CHECK(engine.ErrorCode().ends_with(u", "), where());
    } else if (!engine.ErrorCode().empty()) {
        FUZZ_CHECK(cutPiece && work != row, where());
        FUZZ_CHECK(engine.ErrorCode() == std::u16string(row) + u"-> " + work + u", ", where());
        // The piece ends where the row's text ends; what stands before it
        // is no digit when the piece begins with one.
        std::size_t end = row.size();
        while (end > 0 && text::IsTrimmed(row[end - 1])) --end;
        const std::size_t at = end - rest.size();
        FUZZ_CHECK(row.substr(at, rest.size()) == rest, where());
        const auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
        FUZZ_CHECK(!(digit(rest[0]) && at > 0 && digit(row[at - 1])), where());
        FUZZ_CHECK(!((rest[0] == u'-' || rest[0] == u'+') && at > 0 && row[at - 1] > 32), where());
        for (std::size_t i = 7, run = 0; i < at; ++i) {
            run = digit(row[i]) ? run + 1 : 0;
            const bool over31 = run == 2 && (i + 1 == row.size() || !digit(row[i + 1])) &&
                                (row[i - 1] - u'0') * 10 + (row[i] - u'0') > 31;
            FUZZ_CHECK(run < 3 && !over31, where());
        }
    }
}

// Plain decimal digits, at most ten, with an optional sign.
bool ReferenceDecimal(std::u16string_view s, bool& whole) {
    std::size_t i = 0;
    bool negative = false;
    if (!s.empty() && (s[0] == u'+' || s[0] == u'-')) negative = s[i++] == u'-';
    if (i == s.size() || s.size() - i > 10) return false;
    long long v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < u'0' || s[i] > u'9') return false;
        v = v * 10 + (s[i] - u'0');
    }
    whole = negative ? -v >= INT_MIN : v <= INT_MAX;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 256) return 0;  // the rule looks at 24 characters at most
    const std::string_view bytes = Bytes(data, size);
    const std::u16string text = InputText(bytes);

    for (int locale = 0; locale < 3; ++locale) {
        TGedCom_Converts& engine = Engine(locale);
        CheckDate(engine, text);
        CheckDate(engine, u"2 DATE " + text);
        CheckDate(engine, u"1 DATE " + text);
    }

    const bool valid = IsGedcomDateValue(text);
    FUZZ_CHECK(IsGedcomDateValue(u"  " + text + u" ") == valid, "\"" + Printable(text) + "\"");

    bool whole = false;
    if (ReferenceDecimal(text, whole))
        FUZZ_CHECK(DateTest::IsWholeNumber(text) == whole, "\"" + Printable(text) + "\"");
    return 0;
}
