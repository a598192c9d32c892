// The shell launcher's failure messages and the Linux failures they stand for.

#include <gtest/gtest.h>

#include <cerrno>

#include "ShellCodes.h"

namespace kvistra {
namespace {

TEST(ShellMessages, EveryCodeOfTheTable) {
    struct Case {
        std::int32_t code;
        const char* message;
    };
    const Case cases[] = {
        {0, "Systemfel - slut på minne eller resurser"},
        {2, "Hittar inte filen"},
        {3, "Hittar inte katalogvägen"},
        {5, "Otillåten åtkomst"},
        {8, "Minnesbrist"},
        {11, "Felaktig EXE-fil"},
        {26, "Fildelningsfel"},
        {27, "Ogiltig filassociation"},
        {28, "Fel i DDE-transaktion"},
        {29, "Fel i DDE-transaktion"},
        {30, "Fel i DDE-transaktion"},
        {31, "Programkoppling saknas"},
        {32, "DLL saknas"},
        {1, "Kan inte öppna filen"},
        {12, "Kan inte öppna filen"},
        {25, "Kan inte öppna filen"},
        {-5, "Kan inte öppna filen"},
    };
    for (const auto& c : cases) EXPECT_EQ(ShellErrorMessage(c.code), c.message) << c.code;
}

TEST(ShellMessages, LinuxFailuresMapOntoTheTable) {
    struct Case {
        int error;
        std::int32_t code;
    };
    const Case cases[] = {
        {ENOENT, 2},  {ENOTDIR, 3},  {EACCES, 5}, {EPERM, 5}, {ENOMEM, 8}, {ENOEXEC, 11},
        {ENOSYS, 31}, {ETXTBSY, 26}, {EAGAIN, 0}, {EIO, 1},   {EINVAL, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(ShellCodeForErrno(c.error), c.code) << c.error;
}

}  // namespace
}  // namespace kvistra
