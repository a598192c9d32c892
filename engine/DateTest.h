#pragma once
// The date test of the date rule: does a text read as a date? Three stages, as
// the lenient OLE parser of Windows did it: a locale-aware date-string parser,
// the locale's short-date format, and a number in the locale's number format.
// Locale data (month names, short-date pattern, separators) comes from ICU and
// is loaded once, when the test is made; a made test only reads it, so one
// test serves any number of engines and threads (DateTest::Shared).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kvistra {

class DateTest {
public:
    // locale: an ICU locale name such as "sv_SE" or "en_US"; empty means the
    // user's (LC_ALL, LC_TIME, LANG; C and POSIX mean en_US_POSIX).
    explicit DateTest(const std::string& locale = {});

    // The test of a locale made once for the whole process and shared from
    // then on: loading the locale costs more than a whole row of corrections.
    // Empty means the user's locale as the environment names it now.
    static std::shared_ptr<const DateTest> Shared(const std::string& locale = {});

    enum class Parse { Ok, Mismatch, OutOfRange };

    // The whole date test: stage 1, then (on a mismatch only) stages 2 and 3.
    bool IsDate(std::u16string_view text) const;
    // Stage 1 alone: the date-string parser.
    Parse ParseDateString(std::u16string_view text) const;
    // Stage 2: the locale's short-date format, the whole text.
    bool IsShortDate(std::u16string_view text) const;
    // Stage 3: a floating-point number in the locale's number format.
    bool IsLocaleNumber(std::u16string_view text) const;
    // The whole-number test: [+-] then decimal digits or hexadecimal after
    // "$", "x", "X", "0x" or "0X"; within the 32-bit signed range.
    static bool IsWholeNumber(std::u16string_view trimmed);

    // False for a character that none of the stages nor the whole-number
    // test accepts anywhere in a text (such as '?', '(' or '@'), whatever the locale.
    bool CanAppear(char16_t c) const;

    const std::string& LocaleName() const { return locale_; }
    static std::string UserLocale();

    // The month (1..12) a word names in the locale: its short name or the
    // first three or more letters of its full name, any letter case; 0 when
    // it names none.
    int MonthOf(std::u16string_view word) const;
    // The locale writes the month before the day ("12/1/1807" is 1 December).
    bool MonthFirst() const { return order_ == Order::MDY; }

private:
    std::string locale_;
    std::array<std::u16string, 12> fullNames_;   // lower case
    std::array<std::u16string, 12> shortNames_;  // lower case, without a trailing '.'
    // For each ASCII character, the months (bit m-1 for month m) whose full
    // or short name begins with it.
    std::array<std::uint16_t, 128> monthsByLetter_{};
    enum class Order { DMY, MDY, YMD } order_ = Order::DMY;
    char16_t dateSep_ = u'/';
    char16_t decimal_ = u'.';
    char16_t grouping_ = u',';
};

}  // namespace kvistra
