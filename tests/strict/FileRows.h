#pragma once
// A fixture file's rows as the program reads them, for the whole-file tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TextFile.h"

namespace kvistra::test {

inline std::vector<std::u16string> FileRows(const std::string& path, int encoding) {
    DecodedText text;
    std::string error;
    EXPECT_TRUE(ReadTextFile(path, encoding, text, error)) << error;
    return {text.lines.begin(), text.lines.end()};
}

}  // namespace kvistra::test
