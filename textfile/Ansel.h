#pragma once

// ANSEL (ANSI Z39.47 with the additions GEDCOM makes to it): a byte per
// character, with the combining marks written before the letter they stand
// on. ICU has no converter for it; the table is ours and ICU's normalizer
// composes and decomposes. Not for use outside textfile/.

#include <cstddef>
#include <string>
#include <string_view>

namespace kvistra::detail {

// Decodes ANSEL piece by piece. Each run of marks is moved behind the letter
// that follows it and the letter with its marks is composed (NFC): "\xE8a"
// gives "ä". Marks with no letter after them (before a break or at the very
// end) stand over a blank, as ANSEL writes a mark on its own. Bytes that
// ANSEL does not define become U+FFFD.
class AnselDecoder {
public:
    // As TextDecoder::Decode: grows the buffer when its room is short. Marks
    // at the end of a piece wait for the next one unless last.
    void Decode(std::string_view bytes, bool last, std::u16string& buffer, std::size_t& used);

private:
    // Writes base with the marks (ANSEL bytes) composed, at buffer[used].
    void Put(char16_t base, std::string_view marks, std::u16string& buffer, std::size_t& used);

    std::string held_;  // marks of the last piece still waiting for their letter
    std::u16string scratch_;
};

// Writes a row as ANSEL at out (room for 4 bytes a unit and 2 more) without
// a break: decomposed (NFD), each letter's marks before it. A character that
// ANSEL cannot hold is written as "?". Returns the end of what was written;
// unencodable counts those characters.
char* PutAnselRow(std::u16string_view line, char* out, int& unencodable);

// The characters of a row that ANSEL cannot hold, as PutAnselRow counts them.
int AnselUnencodable(std::u16string_view line);

// The byte's meaning in ANSEL: 0 undefined, 1 a character of its own, 2 a
// combining mark (always 1 below 0x80).
int AnselByteKind(unsigned char byte);
// The character of a byte of kind 1 or the combining mark of one of kind 2.
char16_t AnselUnit(unsigned char byte);

}  // namespace kvistra::detail
