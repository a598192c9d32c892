#include "StrictStructure.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "GedcomDate.h"
#include "Gedcom_Convert.h"
#include "StrictDate.h"
#include "Text.h"

namespace kvistra {

namespace {

using View = std::u16string_view;
using namespace std::string_view_literals;

// A row read as level, optional cross-reference, tag and value (everything
// after the one blank behind the tag, leading blanks of a CONC text kept).
struct Parsed {
    int level = -1;
    View xref, tag, value;
};

Parsed Parse(View row) {
    Parsed p;
    std::size_t i = 0;
    int level = 0;
    while (i < row.size() && row[i] >= u'0' && row[i] <= u'9' && i < 2) level = level * 10 + (row[i++] - u'0');
    if (i == 0 || i >= row.size() || row[i] != u' ') return p;
    ++i;
    if (i < row.size() && row[i] == u'@') {
        const std::size_t e = row.find(u' ', i);
        if (e == View::npos) return p;
        p.xref = row.substr(i, e - i);
        i = e + 1;
    }
    const std::size_t e = std::min(row.find(u' ', i), row.size());
    p.tag = row.substr(i, e - i);
    if (p.tag.empty()) return p;
    p.level = level;
    if (e < row.size()) p.value = row.substr(e + 1);
    return p;
}

std::u16string MakeRow(int level, View tag, View value = {}) {
    std::u16string r;
    const std::string l = std::to_string(level);
    r.assign(l.begin(), l.end());
    r.push_back(u' ');
    r.append(tag);
    if (!value.empty()) r.append(u" ").append(value);
    return r;
}

// The row one level deeper (or shallower).
std::u16string Relevel(View row, int by) {
    const Parsed p = Parse(row);
    if (p.level < 0) return std::u16string(row);
    const std::size_t digits = p.level >= 10 ? 2 : 1;
    const std::string l = std::to_string(p.level + by);
    std::u16string r(l.begin(), l.end());
    r.append(row.substr(digits));
    return r;
}

// The end of the subtree of rows[i]: the next row of its level or higher.
std::size_t SubtreeEnd(const std::vector<std::u16string>& rows, std::size_t i) {
    const int level = Parse(rows[i]).level;
    std::size_t e = i + 1;
    while (e < rows.size()) {
        const int l = Parse(rows[e]).level;
        if (l >= 0 && l <= level) break;
        ++e;
    }
    return e;
}

// A direct child row of rows[i] with the tag, or npos.
std::size_t Child(const std::vector<std::u16string>& rows, std::size_t i, View tag) {
    const int level = Parse(rows[i]).level;
    const std::size_t end = SubtreeEnd(rows, i);
    for (std::size_t k = i + 1; k < end; ++k) {
        const Parsed c = Parse(rows[k]);
        if (c.level == level + 1 && c.tag == tag) return k;
    }
    return std::u16string::npos;
}

bool HasDigit(View s) {
    return std::any_of(s.begin(), s.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// Events, and whether they take the value "Y" in 5.5 and in 5.5.1; every
// other value belongs in a row below the event.
struct Event {
    View tag;
    bool family;
    bool y55, y551;
    bool fillY55, fillY551;  // the correction gives the bare row a " Y"
};
constexpr Event kEvents[] = {
    {u"BIRT", false, true, true, true, true},    {u"CHR", false, true, true, true, true},
    {u"DEAT", false, true, true, false, false},  {u"BURI", false, true, false, true, false},
    {u"CREM", false, true, false, false, false}, {u"ADOP", false, true, false, true, false},
    {u"BAPM", false, true, false, false, false}, {u"BARM", false, true, false, false, false},
    {u"BASM", false, true, false, false, false}, {u"BLES", false, true, false, false, false},
    {u"CHRA", false, true, false, false, false}, {u"CONF", false, true, false, false, false},
    {u"FCOM", false, true, false, false, false}, {u"ORDN", false, true, false, false, false},
    {u"NATU", false, true, false, false, false}, {u"EMIG", false, true, false, false, false},
    {u"IMMI", false, true, false, false, false}, {u"CENS", false, true, false, false, false},
    {u"PROB", false, true, false, false, false}, {u"WILL", false, true, false, false, false},
    {u"GRAD", false, true, false, false, false}, {u"RETI", false, true, false, false, false},
    {u"RESI", false, false, false, false, false},
    {u"MARR", true, true, true, true, true},     {u"ANUL", true, true, false, false, false},
    {u"CENS", true, true, false, false, false},  {u"DIV", true, true, false, false, false},
    {u"DIVF", true, true, false, false, false},  {u"ENGA", true, true, false, true, false},
    {u"MARB", true, true, false, false, false},  {u"MARC", true, true, false, false, false},
    {u"MARL", true, true, false, false, false},  {u"MARS", true, true, false, false, false},
    {u"RESI", true, false, false, false, false},
};

// A tag of up to four characters as one number, for quick comparisons (with
// its length: a shorter tag may pack to the same number).
constexpr std::uint64_t TagKey(View tag) {
    std::uint64_t key = 0;
    for (const char16_t c : tag) key = key << 16 | c;
    return key;
}

const Event* FindEvent(View tag, bool family) {
    static constexpr auto kKeys = [] {
        std::array<std::uint64_t, std::size(kEvents)> keys{};
        for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = TagKey(kEvents[i].tag);
        return keys;
    }();
    if (tag.size() > 4) return nullptr;
    const std::uint64_t key = TagKey(tag);
    for (std::size_t i = 0; i < kKeys.size(); ++i)
        if (kKeys[i] == key && kEvents[i].tag.size() == tag.size() && kEvents[i].family == family) return &kEvents[i];
    return nullptr;
}

// Tags whose text may go on in CONC rows below them (or beside them, for
// CONT and CONC rows themselves).
constexpr View kContinued[] = {u"NOTE", u"TEXT", u"CONT", u"CONC", u"AUTH", u"PUBL", u"TITL", u"SOUR"};
constexpr std::size_t kMaxText = 248;
constexpr std::size_t kMaxSourceMark = 20;
constexpr std::size_t kEarlyRows = 10;  // the header rows in which CHAR counts as early
constexpr View kFallbackVersion = u"5.5.1";

// Where a text of more than kMaxText characters is cut: between two
// characters that are not blanks, so that no reader that trims a row loses a
// space, and as far on as possible.
std::size_t CutPoint(View text) {
    for (std::size_t p = kMaxText; p > kMaxText / 2; --p)
        if (text[p - 1] != u' ' && text[p] != u' ') return p;
    return kMaxText;
}

// The standard's name of the save encoding for the CHAR row.
View CharName(View saveType) {
    if (saveType == u"UNICODE"sv || saveType == u"Big-endian"sv) return u"UNICODE";
    return saveType;
}

}  // namespace

StrictFile::StrictFile(LineSink& out, TGedCom_Converts& engine) : out_(out), engine_(engine) {}

bool StrictFile::Is551() const { return VersionAtLeast(engine_.FFileVer, u"5.5.1"sv); }
bool StrictFile::Is55() const { return engine_.FFileVer == u"5.5"sv; }

void StrictFile::Change(View a, View b, View c, View d) {
    engine_.FErrorCode.append(a).append(b).append(c).append(d);
    ++engine_.FCorrectCount;
}

void StrictFile::AppendLine(View line) {
    const Parsed p = Parse(line);
    if (p.level == 0) {
        if (count_ != 0) EndRecord(line);
        needs_ = p.tag == u"HEAD"sv || p.tag == u"TRLR"sv;
        if (p.tag == u"SUBM"sv && !p.xref.empty()) submitters_.emplace(p.xref);
    } else if (p.level == 1) {
        needs_ = needs_ || p.tag == u"NICK"sv || p.tag == u"EMAIL"sv || p.tag == u"ADOP"sv ||
                 (p.tag == u"SUBM"sv && p.value == link_) ||
                 (!p.value.empty() && (p.tag == u"EVEN"sv || (p.value != u"Y"sv && (FindEvent(p.tag, false) ||
                                                                                    FindEvent(p.tag, true)))));
    } else if (p.tag == u"EMAIL"sv) {
        needs_ = true;
    }
    if (line.size() > kMaxText) needs_ = true;
    // The record's rows reuse the strings of the records before.
    if (count_ < rows_.size()) rows_[count_].assign(line);
    else rows_.emplace_back(line);
    ++count_;
}

void StrictFile::EndRecord(View next) {
    const std::size_t count = count_;
    count_ = 0;
    needs_ = needs_ || Parse(rows_[0]).level != 0;
    if (!needs_) {
        // Nearly every record: no strict rule has anything to do.
        for (std::size_t i = 0; i < count; ++i) out_.AppendLine(rows_[i]);
        return;
    }
    // The rules work on the record's strings where they are.
    rows_.resize(count);
    Rows& rows = rows_;
    const Parsed head = Parse(rows[0]);
    {
        if (head.tag == u"TRLR"sv) {
            // The trailer is the file's last row: one in the middle moves there.
            trailer_ = true;
            if (next.empty()) return;
            Change(u" \"0 TRLR\" flyttad sist i filen, "sv);
            rows.erase(rows.begin());
        } else if (head.tag == u"HEAD"sv) {
            Header(rows);
        } else {
            // The header's link that the submitter rule writes at the end of
            // the record before the submitter record, when the header already
            // has it.
            if (linkAdded_ && rows.size() > 1 && rows.back() == u"1 SUBM " + link_ &&
                next == u"0 " + link_ + u" SUBM") {
                Change(u" \"1 SUBM "sv, link_, u"\" borttagen: huvudet har länken, "sv);
                rows.pop_back();
            }
            Record(rows, head.tag);
            SplitLongRows(rows);
        }
    }
    if (!headerDone_ && head.tag != u"HEAD"sv) {
        // A file without a header of its own gets none here; the rows that
        // depend on it follow the version as it stands.
        headerDone_ = true;
    }
    for (const std::u16string& r : rows) out_.AppendLine(r);
    needs_ = false;
}

void StrictFile::Finish() {
    if (count_ != 0) EndRecord({});
    if (!link_.empty() && !submitters_.contains(link_)) {
        out_.AppendLine(u"0 " + link_ + u" SUBM");
        out_.AppendLine(u"1 NAME " + std::u16string(kSubmitterName));
        Change(u" \"0 "sv, link_, u" SUBM\" tillagd (huvudets inskickare saknades), "sv);
    }
    if (!trailer_) Change(u" \"0 TRLR\" tillagd, "sv);
    out_.AppendLine(u"0 TRLR");
}

// --- The header --------------------------------------------------------------

void StrictFile::Header(Rows& rows) {
    headerDone_ = true;
    SplitLongRows(rows);
    std::size_t sour = std::u16string::npos, gedc = std::u16string::npos, chr = std::u16string::npos;
    bool subm = false;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const Parsed p = Parse(rows[i]);
        if (p.level != 1) continue;
        if (p.tag == u"SOUR"sv && sour == std::u16string::npos) sour = i;
        else if (p.tag == u"GEDC"sv && gedc == std::u16string::npos) gedc = i;
        else if (p.tag == u"CHAR"sv && chr == std::u16string::npos) chr = i;
        else if (p.tag == u"SUBM"sv && !subm) {
            subm = true;
            link_.assign(p.value);
        }
    }

    // The source mark within 20 characters; the whole mark, the exporting
    // program's name, stays in "2 NAME".
    if (sour != std::u16string::npos) {
        const Parsed p = Parse(rows[sour]);
        if (p.value.size() > kMaxSourceMark) {
            const std::u16string whole(p.value);
            View mark = View(whole).substr(0, kMaxSourceMark);
            if (const std::size_t cut = mark.rfind(u'_'); cut != View::npos && cut > 0) mark = mark.substr(0, cut);
            while (!mark.empty() && mark.back() == u' ') mark.remove_suffix(1);
            const std::u16string before = rows[sour];
            rows[sour] = MakeRow(1, u"SOUR", mark);
            const std::size_t name = Child(rows, sour, u"NAME");
            if (name == std::u16string::npos) {
                rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(sour) + 1, MakeRow(2, u"NAME", whole));
                if (gedc != std::u16string::npos && gedc > sour) ++gedc;
                if (chr != std::u16string::npos && chr > sour) ++chr;
            } else if (Parse(rows[name]).value.find(whole) == View::npos) {
                const std::u16string old(Parse(rows[name]).value);
                rows[name] = MakeRow(2, u"NAME", old.empty() ? whole : old + u" (" + whole + u")");
            }
            Change(u" "sv, before, u" -> "sv, rows[sour] + u" + 2 NAME, ");
        }
    }

    // GEDC with VERS and FORM.
    View version = engine_.FFileVer;
    if (!VersionAtLeast(version, u"5.0"sv)) version = kFallbackVersion;
    const std::u16string ver(version);
    if (gedc == std::u16string::npos) {
        rows.push_back(u"1 GEDC");
        rows.push_back(u"2 VERS " + ver);
        rows.push_back(u"2 FORM LINEAGE-LINKED");
        Change(u" \"1 GEDC\", \"2 VERS "sv, ver, u"\" och \"2 FORM LINEAGE-LINKED\" tillagda, "sv);
    } else {
        if (Child(rows, gedc, u"VERS") == std::u16string::npos) {
            rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(SubtreeEnd(rows, gedc)), u"2 VERS " + ver);
            Change(u" \"2 VERS "sv, ver, u"\" tillagd, "sv);
        }
        const std::size_t form = Child(rows, gedc, u"FORM");
        if (form == std::u16string::npos) {
            rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(SubtreeEnd(rows, gedc)), u"2 FORM LINEAGE-LINKED");
            Change(u" \"2 FORM LINEAGE-LINKED\" tillagd, "sv);
        } else {
            std::u16string upper(Parse(rows[form]).value);
            for (char16_t& c : upper)
                if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
            if (upper == u"LINEAGE-LINKED"sv && Parse(rows[form]).value != upper) {
                const std::u16string before = rows[form];
                rows[form] = u"2 FORM LINEAGE-LINKED";
                Change(u" "sv, before, u" -> 2 FORM LINEAGE-LINKED, "sv);
            }
        }
    }
    if (!VersionAtLeast(engine_.FFileVer, u"5.0"sv)) engine_.SetFileVer(ver);

    // CHAR among the first rows, naming the save encoding by the standard's name.
    chr = std::u16string::npos;
    for (std::size_t i = 1; i < rows.size() && chr == std::u16string::npos; ++i)
        if (const Parsed p = Parse(rows[i]); p.level == 1 && p.tag == u"CHAR"sv) chr = i;
    const View name = CharName(engine_.FfileSaveType);
    if (chr == std::u16string::npos) {
        if (!name.empty()) {
            rows.insert(rows.begin() + 1, MakeRow(1, u"CHAR", name));
            Change(u" \"1 CHAR "sv, name, u"\" tillagd, "sv);
        }
    } else {
        if (Parse(rows[chr]).value != name && !name.empty() && CharName(Parse(rows[chr]).value) == name) {
            const std::u16string before = rows[chr];
            rows[chr] = MakeRow(1, u"CHAR", name);
            Change(u" "sv, before, u" -> "sv, rows[chr] + u", ");
        }
        if (chr >= kEarlyRows) {
            const std::size_t end = SubtreeEnd(rows, chr);
            std::rotate(rows.begin() + 1, rows.begin() + static_cast<std::ptrdiff_t>(chr),
                        rows.begin() + static_cast<std::ptrdiff_t>(end));
            Change(u" \"1 CHAR\" flyttad först i huvudet, "sv);
        }
    }

    // The link to the submitter record.
    if (!subm) {
        link_ = u"@S0@";
        linkAdded_ = true;
        rows.push_back(u"1 SUBM " + link_);
        Change(u" \"1 SUBM "sv, link_, u"\" tillagd, "sv);
    }
}

// --- Records -----------------------------------------------------------------

void StrictFile::Record(Rows& rows, View recordTag) {
    const bool v551 = Is551(), v55 = Is55();
    const bool individual = recordTag == u"INDI"sv, family = recordTag == u"FAM"sv;
    Rows nicks;
    std::u16string value;  // a copy of the row's value (the row may change); its room serves every row
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const Parsed p = Parse(rows[i]);
        if (p.tag == u"EMAIL"sv && p.level >= 2 && v55) {
            // GEDCOM 5.5 has no EMAIL: the address becomes a note.
            const std::u16string before = rows[i];
            rows[i] = MakeRow(p.level, u"NOTE", p.value);
            Change(u" "sv, before, u" -> "sv, rows[i] + u", ");
            continue;
        }
        if (p.level == 1 && p.tag == u"EMAIL"sv && v55 && recordTag == u"SUBM"sv) {
            // A 5.5 submitter has no EMAIL and no NOTE: the address joins its
            // postal address.
            const std::u16string value(p.value);
            const std::size_t end = SubtreeEnd(rows, i);
            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i), rows.begin() + static_cast<std::ptrdiff_t>(end));
            std::size_t addr = std::u16string::npos;
            for (std::size_t k = 1; k < rows.size() && addr == std::u16string::npos; ++k)
                if (const Parsed a = Parse(rows[k]); a.level == 1 && a.tag == u"ADDR"sv) addr = k;
            if (addr == std::u16string::npos) {
                rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(i), MakeRow(1, u"ADDR", value));
                Change(u" 1 EMAIL "sv, value, u" -> 1 ADDR "sv, value + u", ");
            } else {
                rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(SubtreeEnd(rows, addr)), MakeRow(2, u"CONT", value));
                Change(u" 1 EMAIL "sv, value, u" -> 2 CONT "sv, value + u" under ADDR, ");
            }
            continue;
        }
        if (p.level != 1 || !(individual || family)) continue;
        value.assign(p.value);
        if (p.tag == u"NICK"sv && individual) {
            const std::size_t end = SubtreeEnd(rows, i);
            for (std::size_t k = i; k < end; ++k) nicks.push_back(Relevel(rows[k], 1));
            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i), rows.begin() + static_cast<std::ptrdiff_t>(end));
            --i;
        } else if (p.tag == u"EMAIL"sv) {
            if (v551) {
                // An e-mail address belongs to a residence's address structure.
                const std::size_t end = SubtreeEnd(rows, i);
                for (std::size_t k = i + 1; k < end; ++k) rows[k] = Relevel(rows[k], 1);
                rows[i] = u"2 EMAIL " + value;
                rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(i), u"1 RESI");
                Change(u" 1 EMAIL "sv, value, u" -> 1 RESI + 2 EMAIL "sv, value + u", ");
                ++i;
            } else {
                rows[i] = MakeRow(1, u"NOTE", value);
                Change(u" 1 EMAIL "sv, value, u" -> 1 NOTE "sv, value + u", ");
            }
        } else if (p.tag == u"ADOP"sv && family) {
            // Families have no adoption event: an EVEN of the type Adoption.
            rows[i] = u"1 EVEN";
            rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(i) + 1, u"2 TYPE Adoption");
            std::u16string text = u" 1 ADOP -> 1 EVEN + 2 TYPE Adoption";
            if (!value.empty() && value != u"Y"sv) {
                rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(i) + 2, MakeRow(2, u"NOTE", value));
                text += u" + 2 NOTE " + value;
            }
            Change(text, u", "sv);
        } else if (p.tag == u"EVEN"sv && !value.empty() && (individual || v55)) {
            // The event's description: its TYPE, or a note beside a TYPE it has.
            const bool typed = Child(rows, i, u"TYPE") != std::u16string::npos;
            const View tag = typed || value.size() > 90 ? u"NOTE"sv : u"TYPE"sv;
            rows[i] = u"1 EVEN";
            rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(i) + 1, MakeRow(2, tag, value));
            Change(u" 1 EVEN "sv, value, u" -> 1 EVEN + 2 "sv, std::u16string(tag) + u" " + value + u", ");
        } else if (const Event* e = FindEvent(p.tag, family); e != nullptr && !value.empty()) {
            const bool yAllowed = v551 ? e->y551 : e->y55;
            if (yAllowed && value == u"Y"sv) continue;
            // The value goes below the event: a date to DATE, a place to PLAC
            // (for the events whose value an exporter uses for the place),
            // anything else to NOTE.
            std::u16string date;
            if (Child(rows, i, u"DATE") == std::u16string::npos) {
                if (IsGedcomDateValue(value) && value.size() <= kMaxDateValue) date = value;
                else date = ConvertedDate(value, engine_.Dates());
            }
            View tag = u"NOTE";
            std::u16string moved = value;
            if (!date.empty()) {
                tag = u"DATE";
                moved = date;
            } else if ((p.tag == u"RESI"sv || p.tag == u"BURI"sv || p.tag == u"CREM"sv) && !HasDigit(value) &&
                       value.size() <= 120 && Child(rows, i, u"PLAC") == std::u16string::npos) {
                tag = u"PLAC";
            }
            const bool fill = v551 ? e->fillY551 : e->fillY55;
            const std::u16string before = rows[i];
            rows[i] = MakeRow(1, p.tag, fill ? u"Y"sv : View());
            rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(i) + 1, MakeRow(2, tag, moved));
            Change(u" "sv, before, u" -> "sv, rows[i] + u" + " + rows[i + 1] + u", ");
        }
    }
    if (nicks.empty()) return;
    // The nickname goes under the person's first name.
    std::size_t name = std::u16string::npos;
    for (std::size_t i = 1; i < rows.size() && name == std::u16string::npos; ++i)
        if (const Parsed p = Parse(rows[i]); p.level == 1 && p.tag == u"NAME"sv) name = i;
    if (name == std::u16string::npos) {
        for (std::u16string& n : nicks) {
            const Parsed p = Parse(n);
            if (p.level == 2) {
                const std::u16string value(p.value);
                n = MakeRow(1, u"NOTE", value);
                Change(u" 1 NICK "sv, value, u" -> 1 NOTE "sv, value + u", ");
            } else {
                n = Relevel(n, -1);
            }
        }
        rows.insert(rows.end(), nicks.begin(), nicks.end());
        return;
    }
    const std::size_t at = SubtreeEnd(rows, name);
    for (const std::u16string& n : nicks)
        if (Parse(n).level == 2) Change(u" 1 NICK "sv, Parse(n).value, u" -> 2 NICK under NAME, "sv);
    rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), nicks.begin(), nicks.end());
}

// Texts longer than the standard's 248 characters a row go on in CONC rows.
void StrictFile::SplitLongRows(Rows& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].size() <= kMaxText) continue;
        const Parsed p = Parse(rows[i]);
        if (p.level < 0 || p.value.size() <= kMaxText) continue;
        if (std::find(std::begin(kContinued), std::end(kContinued), p.tag) == std::end(kContinued)) continue;
        const bool sibling = p.tag == u"CONT"sv || p.tag == u"CONC"sv;
        const int level = sibling ? p.level : p.level + 1;
        const std::u16string value(p.value), head(View(rows[i]).substr(0, rows[i].size() - p.value.size()));
        View rest = value;
        Rows parts;
        while (rest.size() > kMaxText) {
            const std::size_t cut = CutPoint(rest);
            parts.emplace_back(rest.substr(0, cut));
            rest.remove_prefix(cut);
        }
        parts.emplace_back(rest);
        rows[i] = head + parts[0];
        for (std::size_t k = 1; k < parts.size(); ++k)
            rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(i + k), MakeRow(level, u"CONC", parts[k]));
        std::u16string count = u" \"";
        count.append(Parse(rows[i]).tag);
        const std::string n = std::to_string(parts.size());
        Change(count, u"\" på "sv, std::u16string(n.begin(), n.end()), u" rader med CONC, "sv);
        i += parts.size() - 1;
    }
}

// --- Date rows -----------------------------------------------------------------

// The strict date rule on the rebuilt row: capitals, conversions, phrases;
// a text too long for a DATE row also goes whole to a NOTE row beside it.
void TGedCom_Converts::StrictDateRow() {
    tmp_.assign(text::Trim(row_));  // the row before the rule (its room serves every row)
    const View before = tmp_;
    const Parsed p = Parse(before);
    const StrictDate d = StrictDateValue(p.value, *dates_);
    switch (d.action) {
        case StrictDate::Action::Keep:
            row_.Trim();
            return;
        case StrictDate::Action::Drop:
            row_.Clear();
            ++FCorrectCount;
            if (p.value.empty()) FErrorCode.append(u" \"").append(before).append(u"\" utan v\u00e4rde borttagen, ");
            return;
        case StrictDate::Action::Rewrite: {
            const std::string level = std::to_string(p.level < 0 ? 1 : p.level);
            row_.Rewrite([&](std::u16string& row) {
                row.assign(level.begin(), level.end());
                row.append(u" DATE ").append(d.value);
                FErrorCode.append(before).append(u"-> ").append(row);
                if (d.note) {
                    FErrorCode.append(u" + ").append(level.begin(), level.end()).append(u" NOTE");
                    row.append(u"\r\n").append(level.begin(), level.end()).append(u" NOTE ").append(p.value);
                }
            });
            FErrorCode.append(u", ");
            ++FCorrectCount;
            return;
        }
    }
}

}  // namespace kvistra
