#pragma once
// The GEDCOM 5.5 / 5.5.1 date grammar: exact dates, approximations (ABT, CAL,
// EST), ranges (BEF, AFT, BET..AND), periods (FROM, TO, FROM..TO),
// interpreted dates "INT <date> (<phrase>)", phrases "(<phrase>)", calendar
// escapes ("@#DJULIAN@"), dual years ("1699/00") and "B.C.".

#include <array>
#include <string>
#include <string_view>

namespace kvistra {

// The month codes of the calendars and the escapes that name a calendar.
inline constexpr std::array<std::u16string_view, 12> kGregorianMonths = {
    u"JAN", u"FEB", u"MAR", u"APR", u"MAY", u"JUN", u"JUL", u"AUG", u"SEP", u"OCT", u"NOV", u"DEC"};
inline constexpr std::array<std::u16string_view, 13> kHebrewMonths = {
    u"TSH", u"CSH", u"KSL", u"TVT", u"SHV", u"ADR", u"ADS", u"NSN", u"IYR", u"SVN", u"TMZ", u"AAV", u"ELL"};
inline constexpr std::array<std::u16string_view, 13> kFrenchMonths = {u"VEND", u"BRUM", u"FRIM", u"NIVO", u"PLUV",
                                                                      u"VENT", u"GERM", u"FLOR", u"PRAI", u"MESS",
                                                                      u"THER", u"FRUC", u"COMP"};
inline constexpr std::u16string_view kHebrewEscape = u"@#DHEBREW@";
inline constexpr std::u16string_view kFrenchEscape = u"@#DFRENCH R@";

// How the month names, keywords ("ABT", "BET", "B.C.") and calendar escapes
// are compared: as the grammar writes them (capitals), or in any letter case.
enum class DateLetters { Capitals, AnyCase };

// Where "B.C." may stand: after any date (as files are read), after a year
// alone (the 5.5.1 grammar: "560 B.C.", never "15 MAR 44 B.C."), or nowhere
// (the 5.5 grammar has no B.C.).
enum class DateEra { AfterAnyDate, AfterYear, Never };

// True when the whole value (trimmed) follows the grammar: days that exist in
// their month; months and keywords in capitals, or in any case with AnyCase.
bool IsGedcomDateValue(std::u16string_view value, DateLetters letters = DateLetters::Capitals,
                       DateEra era = DateEra::AfterAnyDate);

// The era rule of a GEDCOM version ("5.5" or "5.5.1").
DateEra EraOf(bool v551);

// The grammar puts one blank between a date's words. The value (trimmed) with
// each run of blanks before its phrase made one blank; empty when it has no
// such run (the text of a phrase in parentheses is the user's own).
std::u16string OneBlankBetweenWords(std::u16string_view value);

}  // namespace kvistra
