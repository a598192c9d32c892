#pragma once
// Tags whose value is a code from the standard's fixed list (a temple code,
// a sex, a pedigree, a restriction, a certainty, an ordinance status, a
// source's media type, a language) or a version ("ANSI Z39.47-1985"), not
// free text: a code cut to its size limit is another code, so no rule
// shortens one, and a checker reports its length only as a warning, as for a
// file path.

#include <algorithm>
#include <iterator>
#include <string_view>

namespace kvistra {

inline constexpr std::u16string_view kCodeTags[] = {u"TEMP", u"SEX",  u"PEDI", u"RESN", u"QUAY",
                                                    u"STAT", u"MEDI", u"LANG", u"VERS"};

constexpr bool IsCodeTag(std::u16string_view tag) {
    return std::find(std::begin(kCodeTags), std::end(kCodeTags), tag) != std::end(kCodeTags);
}

}  // namespace kvistra
