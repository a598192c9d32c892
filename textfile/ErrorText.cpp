#include "ErrorText.h"

#include <cerrno>
#include <cstring>

namespace kvistra {

namespace {

struct Reason {
    int err;
    const char* text;
};

constexpr Reason kReasons[] = {
    {ENOENT, "filen eller mappen finns inte"},
    {EACCES, "åtkomst nekas (behörighet saknas)"},
    {EPERM, "åtgärden är inte tillåten"},
    {EROFS, "filsystemet är skrivskyddat"},
    {ENOSPC, "disken är full"},
    {EDQUOT, "diskkvoten är slut"},
    {EISDIR, "det är en mapp"},
    {ENOTDIR, "en del av sökvägen är ingen mapp"},
    {EFBIG, "filen är för stor"},
    {ENAMETOOLONG, "filnamnet är för långt"},
    {EIO, "in- eller utmatningsfel"},
    {EBUSY, "filen används"},
};

}  // namespace

std::string SystemErrorText(int err) {
    for (const Reason& r : kReasons)
        if (r.err == err) return r.text;
    return std::strerror(err);
}

}  // namespace kvistra
