// The reasons of failed reads and writes reach the user in Swedish.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "ErrorText.h"
#include "TempDir.h"
#include "TextFile.h"

namespace kvistra {
namespace {

TEST(ErrorText, CommonReasonsAreSwedish) {
    const struct {
        int err;
        const char* text;
    } cases[] = {
        {ENOENT, "filen eller mappen finns inte"},
        {EACCES, "åtkomst nekas (behörighet saknas)"},
        {EROFS, "filsystemet är skrivskyddat"},
        {ENOSPC, "disken är full"},
        {EISDIR, "det är en mapp"},
        {EFBIG, "filen är för stor"},
    };
    for (const auto& c : cases) EXPECT_EQ(SystemErrorText(c.err), c.text) << c.err;
}

TEST(ErrorText, OtherReasonsInTheSystemsWords) { EXPECT_EQ(SystemErrorText(ECHILD), std::strerror(ECHILD)); }

TEST(ErrorText, ReadAndWriteMessagesCarryThem) {
    testing::TempDir dir;
    const std::string missing = dir.path() + "/saknas.ged";
    DecodedText text;
    std::string error;
    EXPECT_FALSE(ReadTextFile(missing, kEncUtf8, text, error));
    EXPECT_EQ(error, "Kan inte läsa " + missing + ": filen eller mappen finns inte");

    EXPECT_FALSE(ReadTextFile(dir.path(), kEncUtf8, text, error));
    EXPECT_EQ(error, "Kan inte läsa " + dir.path() + ": det är en mapp");

    const std::string nowhere = dir.path() + "/ingen mapp/fil.ged";
    EXPECT_FALSE(WriteFileReplacing(nowhere, "0 HEAD\r\n", error));
    EXPECT_EQ(error, "Kan inte skriva " + nowhere + ": filen eller mappen finns inte");
}

}  // namespace
}  // namespace kvistra
