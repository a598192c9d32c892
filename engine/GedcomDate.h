#pragma once
// The GEDCOM 5.5 / 5.5.1 date grammar: exact dates, approximations (ABT, CAL,
// EST), ranges (BEF, AFT, BET..AND), periods (FROM, TO, FROM..TO),
// interpreted dates "INT <date> (<phrase>)", phrases "(<phrase>)", calendar
// escapes ("@#DJULIAN@"), dual years ("1699/00") and "B.C.".

#include <string_view>

namespace kvistra {

// True when the whole value (trimmed) follows the grammar: months in capitals,
// days that exist in their month.
bool IsGedcomDateValue(std::u16string_view value);

}  // namespace kvistra
