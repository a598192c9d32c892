#pragma once
// The GEDCOM 5.5 / 5.5.1 date grammar: exact dates, approximations (ABT, CAL,
// EST), ranges (BEF, AFT, BET..AND), periods (FROM, TO, FROM..TO),
// interpreted dates "INT <date> (<phrase>)", phrases "(<phrase>)", calendar
// escapes ("@#DJULIAN@"), dual years ("1699/00") and "B.C.".

#include <string_view>

namespace kvistra {

// How the month names, keywords ("ABT", "BET", "B.C.") and calendar escapes
// are compared: as the grammar writes them (capitals), or in any letter case.
enum class DateLetters { Capitals, AnyCase };

// True when the whole value (trimmed) follows the grammar: days that exist in
// their month; months and keywords in capitals, or in any case with AnyCase.
bool IsGedcomDateValue(std::u16string_view value, DateLetters letters = DateLetters::Capitals);

}  // namespace kvistra
