#include "Gedcom7Schema.h"

#include <algorithm>
#include <iterator>

#include "TagKey.h"

namespace kvistra::gedcom::v7 {

namespace {

using View = std::u16string_view;

#include "Gedcom7Tables.inc"

static_assert(std::size(kStructures) < kNoStructure);
static_assert(std::size(kEnumSets) < kNoEnumSet);

// Whether word is one of the blank-separated words of list.
constexpr bool HasWord(View list, View word) {
    if (word.empty()) return false;
    for (std::size_t at = 0; at <= list.size();) {
        std::size_t end = list.find(u' ', at);
        if (end == View::npos) end = list.size();
        if (list.substr(at, end - at) == word) return true;
        at = end + 1;
    }
    return false;
}

constexpr bool SubstructuresSorted() {
    for (const StructureDef& s : kStructures) {
        if (s.childCount > kMaxSubstructures) return false;
        for (std::size_t i = s.firstChild + 1u; i < std::size_t{s.firstChild} + s.childCount; ++i)
            if (kSubstructures[i - 1].key >= kSubstructures[i].key) return false;
    }
    return true;
}
static_assert(SubstructuresSorted(), "one structure type per tag and superstructure, sorted by key");

}  // namespace

std::span<const StructureDef> Structures() { return kStructures; }

const StructureDef& Structure(StructureId id) { return kStructures[id]; }

std::span<const SubstructureDef> Substructures(StructureId parent) {
    const StructureDef& s = kStructures[parent];
    return std::span<const SubstructureDef>(kSubstructures + s.firstChild, s.childCount);
}

const SubstructureDef* FindSubstructure(StructureId parent, std::uint64_t key) {
    const std::span<const SubstructureDef> subs = Substructures(parent);
    const auto it = std::lower_bound(subs.begin(), subs.end(), key,
                                     [](const SubstructureDef& d, std::uint64_t k) { return d.key < k; });
    return it != subs.end() && it->key == key ? &*it : nullptr;
}

StructureId FindStructure(View name) {
    for (std::size_t i = 0; i < std::size(kStructures); ++i)
        if (kStructures[i].name == name) return static_cast<StructureId>(i);
    return kNoStructure;
}

bool IsStandardTag(View tag) {
    return std::any_of(std::begin(kStructures), std::end(kStructures),
                       [tag](const StructureDef& s) { return !tag.empty() && s.tag == tag; });
}

bool InEnumSet(std::uint8_t set, View value) {
    return set < std::size(kEnumSets) && HasWord(kEnumSets[set].values, value);
}

View EnumValues(std::uint8_t set) { return set < std::size(kEnumSets) ? kEnumSets[set].values : View(); }

const CalendarDef* FindCalendar(View name) {
    for (const CalendarDef& c : kCalendars)
        if (c.name == name) return &c;
    return nullptr;
}

bool HasMonth(const CalendarDef& calendar, View month) { return HasWord(calendar.months, month); }

bool HasEpoch(const CalendarDef& calendar, View epoch) { return HasWord(calendar.epochs, epoch); }

bool IsVersion7(View vers) {
    if (vers == u"7.0") return true;
    if (vers.size() < 5 || vers.substr(0, 4) != u"7.0.") return false;
    return std::all_of(vers.begin() + 4, vers.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace kvistra::gedcom::v7
