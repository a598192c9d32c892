#pragma once
// Strict dates: a DATE value brought into the GEDCOM date grammar without
// losing what the user wrote or saying something it does not. Letter case and
// runs of blanks are mended; recognisable dates (ISO, day.month.year, month
// names, Swedish and English qualifiers and ranges, dual years, years before
// Christ, Hebrew and French republican month codes) are converted; a
// qualified date with a remark after it keeps its qualifier and hands the
// whole text to a NOTE; anything else becomes a date phrase "(...)" that keeps
// the text whole, "INT <date> (...)" where exactly one date and nothing a
// date cannot hold (a qualifier, a range, an era, another calendar) can be
// read out of it. A value too long for a DATE row keeps what fits and hands
// its whole text to a NOTE.

#include <string>
#include <string_view>

namespace kvistra {

class DateTest;

// The longest DATE value the standard allows.
constexpr std::size_t kMaxDateValue = 35;

struct StrictDate {
    enum class Action {
        Keep,     // already a GEDCOM date
        Drop,     // a placeholder for "no date", or no value at all
        Rewrite,  // value is the new DATE value
    };
    Action action = Action::Keep;
    std::u16string value;
    bool note = false;  // the original text goes to a NOTE row beside the DATE row
};

// The strict form of a DATE value (trimmed or not). Month names are read in
// the date test's locale and in English. v551: the file is GEDCOM 5.5.1,
// whose grammar has "B.C." after a year alone (5.5 has none).
StrictDate StrictDateValue(std::u16string_view value, const DateTest& dates, bool v551);

// The value converted to a GEDCOM date, or empty: qualifiers, ranges and the
// date forms above, nothing else in the text.
std::u16string ConvertedDate(std::u16string_view value, const DateTest& dates, bool v551);

// The text of the NOTE that keeps a DATE value whole: the value, trimmed; one
// that begins with "@" ("@#DJULIAN@ ...") has each "@" written "@@", so that
// no reader takes the note for a pointer.
std::u16string DateNoteText(std::u16string_view value);

}  // namespace kvistra
