#pragma once
// Strict dates: a DATE value brought into the GEDCOM date grammar without
// losing what the user wrote. Letter case is mended, recognisable dates
// (ISO, day.month.year, month names, Swedish and English qualifiers) are
// converted, and anything else becomes a date phrase "(...)" that keeps the
// text whole, "INT <date> (...)" where a date can be read out of it. A value
// too long for a DATE row keeps what fits and hands its whole text to a NOTE.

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
// the date test's locale and in English.
StrictDate StrictDateValue(std::u16string_view value, const DateTest& dates);

// The value converted to a GEDCOM date, or empty: qualifiers, ranges and the
// date forms above, nothing else in the text.
std::u16string ConvertedDate(std::u16string_view value, const DateTest& dates);

}  // namespace kvistra
