#include "ShellCodes.h"

#include <cerrno>

namespace kvistra {

namespace {

struct Row {
    std::int32_t code;
    std::string_view message;
};

constexpr Row kMessages[] = {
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
};

constexpr std::string_view kOtherMessage = "Kan inte öppna filen";

struct ErrnoRow {
    int error;
    std::int32_t code;
};

// A missing folder on the way to the file counts as a missing path; a file
// that is no program the kernel can run, as a bad executable; a document no
// program is associated with (the launcher reports ENOSYS), as a missing
// association.
constexpr ErrnoRow kErrnoCodes[] = {
    {ENOENT, shellcode::kFileNotFound},   {ENOTDIR, shellcode::kPathNotFound},  {EACCES, shellcode::kAccessDenied},
    {EPERM, shellcode::kAccessDenied},    {ENOMEM, shellcode::kOutOfMemory},    {EAGAIN, shellcode::kOutOfResources},
    {EMFILE, shellcode::kOutOfResources}, {ENFILE, shellcode::kOutOfResources}, {ENOEXEC, shellcode::kBadFormat},
    {ELIBBAD, shellcode::kBadFormat},     {ETXTBSY, shellcode::kShare},         {ELIBACC, shellcode::kDllNotFound},
    {ENOSYS, shellcode::kNoAssociation},  // the launcher's "no program is associated with it"
};

}  // namespace

std::string_view ShellErrorMessage(std::int32_t aCode) {
    for (const auto& row : kMessages)
        if (row.code == aCode) return row.message;
    return kOtherMessage;
}

std::int32_t ShellCodeForErrno(int aErrno) {
    for (const auto& row : kErrnoCodes)
        if (row.error == aErrno) return row.code;
    return shellcode::kOther;
}

}  // namespace kvistra
