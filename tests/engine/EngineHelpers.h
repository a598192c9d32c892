#pragma once
#include <string>
#include <vector>

#include "Gedcom_Convert.h"
#include "TestText.h"

namespace kvistra::test {

// (Utf8, the other way, is in TestText.h.)
std::u16string Utf16(std::string_view s);

struct PassResult {
    std::vector<std::u16string> corrected, errors, media;
    int count = 0;
    NullProgress progress;
};

// Runs one pass over the rows on a fresh engine (locale sv_SE). withParts:
// the source hands the pass each row's parts, worked out beforehand.
// strict: strict mode.
PassResult RunPass(const std::vector<std::u16string>& rows, std::u16string_view saveType = u"UTF-8",
                   const std::string& locale = "sv_SE", bool withParts = false, bool strict = false);

// Reads a UTF-8 text file into rows (split at LF, CR dropped); latin1: the
// file is ISO-8859-1 instead.
std::vector<std::u16string> ReadRows(const std::string& path, bool latin1 = false);

}  // namespace kvistra::test
