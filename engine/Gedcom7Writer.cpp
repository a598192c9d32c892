#include "Gedcom7Writer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <utility>

#include "Gedcom7Facts.h"
#include "Gedcom7Schema.h"
#include "RecordRows.h"
#include "TagKey.h"
#include "Text.h"

namespace kvistra {

// === Rule place: GEDCOM 7.0 ==================================================
// The 7.0 writer's rules on whole records (Gedcom7Writer): the header
// (Header, KeepInHeaderNote), the submission record (Submission), each row
// (Row: CONC, "@", dates, media links, ages, languages, identifiers,
// enumerations, source citations) and the multimedia records (MediaRecord).

namespace {

using View = std::u16string_view;
using gedcom::TagKey;
using namespace std::string_view_literals;
using namespace records;

constexpr std::uint64_t kHead = TagKey(u"HEAD"), kNote = TagKey(u"NOTE"), kSubn = TagKey(u"SUBN"),
                        kObje = TagKey(u"OBJE"), kConc = TagKey(u"CONC"), kCont = TagKey(u"CONT"),
                        kDate = TagKey(u"DATE"), kAge = TagKey(u"AGE"), kLang = TagKey(u"LANG"), kAfn = TagKey(u"AFN"),
                        kRfn = TagKey(u"RFN"), kRin = TagKey(u"RIN"), kPedi = TagKey(u"PEDI"), kResn = TagKey(u"RESN"),
                        kMedi = TagKey(u"MEDI"), kType = TagKey(u"TYPE"), kName = TagKey(u"NAME"),
                        kRela = TagKey(u"RELA"), kRole = TagKey(u"ROLE"), kEmai = TagKey(u"EMAI"),
                        kSour = TagKey(u"SOUR"), kText = TagKey(u"TEXT"), kTrlr = TagKey(u"TRLR"),
                        kRomn = TagKey(u"ROMN"), kFone = TagKey(u"FONE"), kAlia = TagKey(u"ALIA"),
                        kAsso = TagKey(u"ASSO"), kEven = TagKey(u"EVEN"), kIndi = TagKey(u"INDI"),
                        kFam = TagKey(u"FAM"), kSex = TagKey(u"SEX");

// The TYPE an EVEN without one gets: what every EVEN is.
constexpr View kEventWord = u"Händelse";

// The header's rows that 7.0 has (an extension tag passes too).
constexpr View kHeaderTags[] = {u"GEDC", u"SCHMA", u"SOUR", u"DEST", u"DATE", u"SUBM",
                                u"COPR", u"LANG",  u"PLAC", u"NOTE", u"SNOTE"};

bool SameIgnoringCase(View a, View b) {
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char16_t x, char16_t y) { return lower(x) == lower(y); });
}

// The rows from..to joined with CR LF (a change's rows before or after), or
// with another text between them.
std::u16string Joined(const std::vector<std::u16string>& rows, std::size_t from, std::size_t to,
                      View between = u"\r\n") {
    std::u16string out;
    for (std::size_t k = from; k < to; ++k) {
        if (k != from) out.append(between);
        out.append(rows[k]);
    }
    return out;
}

// The same rows as the error list names them: " + " between them.
std::u16string Plus(const std::vector<std::u16string>& rows, std::size_t from, std::size_t to) {
    return Joined(rows, from, to, u" + ");
}

void Insert(std::vector<std::u16string>& rows, std::size_t at, std::u16string row) {
    rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), std::move(row));
}

void Erase(std::vector<std::u16string>& rows, std::size_t from, std::size_t to) {
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(from), rows.begin() + static_cast<std::ptrdiff_t>(to));
}

// A text in a URL: UTF-8, every byte but the unreserved characters and the
// ones in keep written %XX.
void AppendPercentEncoded(std::u16string& out, View text, View keep) {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    const auto byte = [&](unsigned b) {
        out.push_back(u'%');
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 15]);
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        const bool unreserved = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
                                c == u'-' || c == u'.' || c == u'_' || c == u'~';
        if (unreserved || (c < 0x80 && keep.find(static_cast<char16_t>(c)) != View::npos)) {
            out.push_back(static_cast<char16_t>(c));
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (c < 0x80) {
            byte(static_cast<unsigned>(c));
        } else if (c < 0x800) {
            byte(0xC0 | static_cast<unsigned>(c >> 6));
            byte(0x80 | static_cast<unsigned>(c & 0x3F));
        } else if (c < 0x10000) {
            byte(0xE0 | static_cast<unsigned>(c >> 12));
            byte(0x80 | static_cast<unsigned>((c >> 6) & 0x3F));
            byte(0x80 | static_cast<unsigned>(c & 0x3F));
        } else {
            byte(0xF0 | static_cast<unsigned>(c >> 18));
            byte(0x80 | static_cast<unsigned>((c >> 12) & 0x3F));
            byte(0x80 | static_cast<unsigned>((c >> 6) & 0x3F));
            byte(0x80 | static_cast<unsigned>(c & 0x3F));
        }
    }
}

// A URL's scheme before its ":" ("https:", "file:"); a drive letter ("C:")
// is none.
bool HasScheme(View v) {
    const std::size_t colon = v.find(u':');
    if (colon == View::npos || colon < 2) return false;
    return std::all_of(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(colon), [](char16_t c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'+' ||
               c == u'-' || c == u'.';
    });
}

// Whether a value holds "@@". Most values hold no "@" at all: that is seen
// four units at a time (a unit that is "@" becomes zero, and a zero unit
// sets its lane's high bit; a lane above a zero one may too, which only
// starts the exact search a word early).
bool HasDoubleAt(View v) {
    constexpr std::uint64_t kEach = 0x0001000100010001u, kHigh = 0x8000800080008000u;
    std::size_t i = 0;
    for (; i + 4 <= v.size(); i += 4) {
        std::uint64_t w;
        std::memcpy(&w, v.data() + i, sizeof w);
        w ^= kEach * u'@';
        if (((w - kEach) & ~w & kHigh) != 0) break;
    }
    return v.substr(i).find(u"@@"sv) != View::npos;
}

bool IsDigits(View s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// A 5.5.1 date value as 7.0 writes it: the date (empty for none) and its
// phrase (empty for none).
struct Date7 {
    std::u16string date, phrase;
};

Date7 DateOf7(View value) {
    Date7 d;
    if (value.size() >= 2 && value.front() == u'(' && value.back() == u')') {
        d.phrase.assign(value.substr(1, value.size() - 2));
        return d;
    }
    View dates = value;
    if (value.starts_with(u"INT "sv)) {
        dates.remove_prefix(4);
        if (const std::size_t open = dates.find(u" ("); open != View::npos && dates.back() == u')') {
            d.phrase.assign(dates.substr(open + 2, dates.size() - open - 3));
            dates = dates.substr(0, open);
        }
    }
    bool dual = false;
    while (!dates.empty()) {
        std::size_t end = dates.find(u' ');
        if (dates.starts_with(u"@#D"sv)) end = dates.find(u'@', 1) == View::npos ? View::npos : dates.find(u'@', 1) + 1;
        const View word = dates.substr(0, end);
        dates = end == View::npos ? View() : dates.substr(std::min(end + 1, dates.size()));
        if (!d.date.empty()) d.date.push_back(u' ');
        if (word.starts_with(u"@#D"sv)) {
            const View calendar = gedcom7::CalendarOf(word);
            if (calendar.empty()) return {u"", std::u16string(value)};  // a calendar 7.0 has not
            d.date.append(calendar);
        } else if (word == u"B.C."sv) {
            d.date.append(u"BCE");
        } else if (const std::size_t slash = word.find(u'/'); slash != View::npos && IsDigits(word.substr(0, slash)) &&
                                                              IsDigits(word.substr(slash + 1)) &&
                                                              word.size() - slash - 1 <= slash) {
            // A dual year ("1699/00"): the later year, the whole date kept as the phrase.
            const View year = word.substr(0, slash), alt = word.substr(slash + 1);
            long later = 0, first = 0;
            for (const char16_t c : year) first = first * 10 + (c - u'0');
            std::u16string y(year.substr(0, year.size() - alt.size()));
            y.append(alt);
            for (const char16_t c : y) later = later * 10 + (c - u'0');
            long step = 1;
            for (std::size_t k = 0; k < alt.size(); ++k) step *= 10;
            if (later < first) later += step;
            text::AppendInt(d.date, later);
            dual = true;
        } else {
            d.date.append(word);
        }
    }
    if (dual) d.phrase.assign(value);
    return d;
}

// A 5.5.1 age as 7.0 writes it ("<10y 5m" -> "< 10y 5m"; "CHILD" -> "< 8y"
// with the word as its phrase; a text that is no age: none, the text as the
// phrase).
Date7 AgeOf7(View value) {
    if (const View word = gedcom7::AgeOfWord(value); !word.empty())
        return {std::u16string(word), std::u16string(value)};
    std::u16string age;
    View v = value;
    if (!v.empty() && (v[0] == u'<' || v[0] == u'>')) {
        age.push_back(v[0]);
        v.remove_prefix(1);
    }
    bool any = false;
    while (!v.empty()) {
        if (v[0] == u' ') {
            v.remove_prefix(1);
            continue;
        }
        std::size_t n = 0;
        while (n < v.size() && v[n] >= u'0' && v[n] <= u'9') ++n;
        if (n == 0 || n == v.size()) return {u"", std::u16string(value)};
        const char16_t unit = v[n] >= u'A' && v[n] <= u'Z' ? static_cast<char16_t>(v[n] + 32) : v[n];
        if (unit != u'y' && unit != u'm' && unit != u'w' && unit != u'd') return {u"", std::u16string(value)};
        if (!age.empty()) age.push_back(u' ');
        age.append(v.substr(0, n)).push_back(unit);
        v.remove_prefix(n + 1);
        any = true;
    }
    if (!any) return {u"", std::u16string(value)};
    return {age, u""};
}

}  // namespace

Gedcom7Writer::Gedcom7Writer(LineSink& out, CorrectionPass& pass, std::vector<std::u16string> extensionTags)
    : out_(out), pass_(pass), tags_(std::move(extensionTags)) {}

std::u16string Gedcom7Writer::TagUri(View tag) {
    std::u16string uri(u"https://kvistra.invalid/okand-tagg/");
    AppendPercentEncoded(uri, tag, {});
    return uri;
}

std::u16string Gedcom7Writer::FileUrl(View path) {
    if (HasScheme(path)) return std::u16string(path);
    std::u16string p(path);
    std::replace(p.begin(), p.end(), u'\\', u'/');
    std::u16string url;
    const View v = p;
    if (v.starts_with(u"//"sv)) {
        url = u"file:";
        AppendPercentEncoded(url, v, u"/");
    } else if (v.size() >= 2 && v[1] == u':' && ((v[0] >= u'A' && v[0] <= u'Z') || (v[0] >= u'a' && v[0] <= u'z'))) {
        url = u"file:///";
        url.append(v.substr(0, 2));
        AppendPercentEncoded(url, v.substr(2), u"/");
    } else if (v.starts_with(u'/')) {
        url = u"file://";
        AppendPercentEncoded(url, v, u"/");
    } else {
        AppendPercentEncoded(url, v, u"/");
    }
    return url;
}

void Gedcom7Writer::Change(Rule rule, View before, View after, std::initializer_list<View> text) {
    const auto breaks = [](View t) {
        return std::any_of(t.begin(), t.end(), [](char16_t c) { return c == u'\r' || c == u'\n'; });
    };
    if (std::none_of(text.begin(), text.end(), breaks)) {
        pass_.AddChange(rule, before, after, text, false);
        return;
    }
    // One change is one line of the error list: rows named together stand
    // with " + " between them.
    std::u16string line;
    for (const View piece : text) {
        char16_t last = 0;
        for (const char16_t c : piece) {
            if (c == u'\n' && last == u'\r') continue;
            last = c;
            if (c == u'\r' || c == u'\n') line.append(u" + ");
            else line.push_back(c);
        }
    }
    pass_.AddChange(rule, before, after, {line}, false);
}

void Gedcom7Writer::AppendLine(View line) {
    if (count_ != 0 && !line.empty() && line[0] == u'0' && line.size() > 1 && line[1] == u' ') Flush();
    if (count_ == 0) TypesBefore(line);
    // The record's rows reuse the strings of the records before.
    if (count_ == rows_.size()) {
        if (spare_.empty()) {
            rows_.emplace_back(line);
            ++count_;
            return;
        }
        rows_.push_back(std::move(spare_.back()));
        spare_.pop_back();
    }
    CopyInto(rows_[count_++], line);
}

// The strict pass's record, its strings swapped with those of the record
// before (no row is copied).
void Gedcom7Writer::TakeRecord(Rows& rows, std::size_t count) {
    Flush();
    if (count == 0) return;
    TypesBefore(rows[0]);
    rows_.swap(rows);
    count_ = count;
    Flush();
}

void Gedcom7Writer::Flush() {
    if (count_ == 0) return;
    for (; rows_.size() > count_; rows_.pop_back())
        if (spare_.size() < kSpare) spare_.push_back(std::move(rows_.back()));
    count_ = 0;
    Record(rows_);
    Filled(rows_);
    for (const std::u16string& r : rows_) out_.AppendLine(r);
    for (Rows& record : added_) {
        Filled(record, true);
        for (const std::u16string& r : record) out_.AppendLine(r);
    }
    added_.clear();
}

std::u16string Gedcom7Writer::NewId(View prefix) {
    // (An id of the file's own that is the same stays apart: Id7.)
    std::u16string id;
    do {
        id.assign(u"@");
        id.append(prefix);
        text::AppendInt(id, static_cast<long long>(++ids_));
        id.push_back(u'@');
    } while (madeIds_.contains(id) || keptIds_.Contains(std::hash<View>{}(id)));
    madeIds_.insert(id);
    return id;
}

void Gedcom7Writer::Record(Rows& rows) {
    Parsed head = Parse<gedcom::kReadKey>(rows[0]);
    if (Forms7(rows, 0, head)) head = Parse<gedcom::kReadKey>(rows[0]);
    if (head.level == 0 && head.key == kHead) {
        Header(rows);
    } else if (head.level == 0 && head.key == kSubn) {
        Submission(rows);
        return;
    } else if (head.level == 0 && head.key == kNote) {
        const std::u16string before = rows[0];
        std::u16string note = u"0 " + std::u16string(head.xref) + u" SNOTE";
        if (!head.value.empty()) note.append(u" ").append(head.value);
        rows[0] = std::move(note);
        Change(Rule::Gedcom7Note, before, rows[0], {u" 0 NOTE -> 0 SNOTE, "sv});
    }
    header_ = head.key == kHead;
    for (std::size_t i = 1; i < rows.size(); ++i) Row(rows, i);
    if (head.level == 0 && head.key == kObje) MediaRecord(rows);
}

// The rules of one row (a CONC row goes: i then names the row before it).
void Gedcom7Writer::Row(Rows& rows, std::size_t& i) {
    Parsed p = Parse<gedcom::kReadKey>(rows[i]);
    if (p.level <= 0) return;
    if (!p.xref.empty()) {
        // Only a record has an id.
        const std::u16string before = rows[i];
        rows[i] = MakeRow(p.level, p.tag, p.value);
        Change(Rule::Gedcom7Xref, before, rows[i], {u" "sv, before, u" -> "sv, rows[i], u" (bara en post har id), "sv});
        p = Parse<gedcom::kReadKey>(rows[i]);
    }
    // (Most rows: no id, no pointer, a tag 7.0 takes.)
    if (!(p.xref.empty() && TagTaken(p.tag, p.key) && !text::IsPointer(p.value)) && Forms7(rows, i, p))
        p = Parse<gedcom::kReadKey>(rows[i]);
    if (p.key != kConc && p.key != kDate && HasDoubleAt(p.value) && !pass_.Gedcom7Source()) {
        AtSign(rows, i);
        p = Parse<gedcom::kReadKey>(rows[i]);
    }
    switch (p.key) {
        case kConc: JoinConc(rows, i); return;
        case kNote:
            if (text::IsPointer(p.value)) {
                const std::u16string before = rows[i];
                rows[i] = MakeRow(p.level, u"SNOTE", p.value);
                Change(Rule::Gedcom7Note, before, rows[i], {u" "sv, before, u" -> "sv, rows[i], u", "sv});
            }
            break;
        case kDate: Date(rows, i, p); break;
        case kObje:
            if (p.value.empty()) MediaLink(rows, i);
            break;
        case kAge: Age(rows, i); break;
        case kSour:
            if (!header_ && !p.value.empty() && !text::IsPointer(p.value)) SourceLink(rows, i);
            break;
        case kLang: Lang(rows, i); break;
        case kAfn:
        case kRfn:
        case kRin: Exid(rows, i); break;
        case kPedi: Enum(rows, i, static_cast<int>(gedcom7::Enumeration::Pedi)); break;
        case kResn: Enum(rows, i, static_cast<int>(gedcom7::Enumeration::Resn)); break;
        case kMedi: Enum(rows, i, static_cast<int>(gedcom7::Enumeration::Medi)); break;
        case kRole: Enum(rows, i, static_cast<int>(gedcom7::Enumeration::Role)); break;
        // An association's relation (free text) is its ROLE.
        case kRela: Enum(rows, i, static_cast<int>(gedcom7::Enumeration::Role), u"ROLE"); break;
        case kType: {
            // A name's type.
            std::size_t up = i;
            while (up > 0 && Parse(rows[up - 1]).level >= p.level) --up;
            if (up > 0 && Parse<gedcom::kReadKey>(rows[up - 1]).key == kName)
                Enum(rows, i, static_cast<int>(gedcom7::Enumeration::NameType));
            break;
        }
        case kName:
            if (Parse<gedcom::kReadKey>(rows[0]).key != kIndi) NamePieces(rows, i);
            break;
        case kRomn:
        case kFone: Translation(rows, i); break;
        case kAlia:
            if (!p.value.empty() && !text::IsPointer(p.value)) Alias(rows, i);
            break;
        case kAsso: Association(rows, i); break;
        case kEven: EventType(rows, i); break;
        case kSex: SexSources(rows, i); break;
        case kEmai: {
            const std::u16string before = rows[i];
            rows[i] = MakeRow(p.level, u"EMAIL", p.value);
            Change(Rule::Gedcom7Enum, before, rows[i], {u" "sv, before, u" -> "sv, rows[i], u", "sv});
            break;
        }
        default: break;
    }
}

// --- Text rows -----------------------------------------------------------------

// A CONC row's text joins the text it goes on: the row above it when that is
// its parent or a CONT row beside it, else its parent.
void Gedcom7Writer::JoinConc(Rows& rows, std::size_t& i) {
    const Parsed p = Parse(rows[i]);
    std::size_t to = i - 1;
    if (const Parsed prev = Parse(rows[to]);
        prev.level != p.level - 1 && !(prev.level == p.level && prev.tag == u"CONT"sv))
        while (to > 0 && !(Parse(rows[to]).level >= 0 && Parse(rows[to]).level < p.level)) --to;
    const std::u16string before = rows[i];
    std::u16string& target = rows[to];
    if (!p.value.empty() && Parse(target).value.empty() && !target.ends_with(u' ')) target.push_back(u' ');
    target.append(p.value);
    Change(Rule::Gedcom7Conc, before, target,
           {u" \""sv, LevelText(p.level), u" CONC\" sammanfogad med raden ovanför, "sv});
    const bool ats = p.value.find(u"@@"sv) != View::npos && !pass_.Gedcom7Source();
    Erase(rows, i, i + 1);
    --i;
    if (ats) AtSign(rows, to);
}

// 5.5.1 writes each "@" of a text as "@@"; 7.0 doubles only a leading one.
void Gedcom7Writer::AtSign(Rows& rows, std::size_t i) {
    const Parsed p = Parse(rows[i]);
    if (text::IsPointer(p.value)) return;
    std::u16string value;
    for (std::size_t k = 0; k < p.value.size(); ++k) {
        value.push_back(p.value[k]);
        if (p.value[k] == u'@' && k + 1 < p.value.size() && p.value[k + 1] == u'@') ++k;
    }
    if (value.starts_with(u'@')) value.insert(0, 1, u'@');
    if (value == p.value) return;
    const std::u16string before = rows[i];
    rows[i] = MakeRow(p.level, p.tag, value);
    if (!p.xref.empty()) rows[i] = before.substr(0, before.size() - p.value.size()) + value;
    Change(Rule::Gedcom7AtSign, before, rows[i], {u" "sv, before, u" -> "sv, rows[i], u", "sv});
}

// --- Dates and ages -----------------------------------------------------------

void Gedcom7Writer::Date(Rows& rows, std::size_t i, const Parsed& p) {
    const View v = p.value;
    if (v.empty() || (v.front() != u'(' && !v.starts_with(u"INT "sv) && v.find(u'@') == View::npos &&
                      v.find(u"B.C."sv) == View::npos && v.find(u'/') == View::npos))
        return;
    const Date7 d = DateOf7(v);
    if (d.date == v && d.phrase.empty()) return;
    WithPhrase(rows, i, p, Rule::Gedcom7Date, d.date, d.phrase);
}

void Gedcom7Writer::Age(Rows& rows, std::size_t i) {
    const Parsed p = Parse(rows[i]);
    const Date7 a = AgeOf7(p.value);
    if (a.date == p.value && a.phrase.empty()) return;
    WithPhrase(rows, i, p, Rule::Gedcom7Age, a.date, a.phrase);
}

// The row with the value, and the phrase (when there is one) in a PHRASE
// row below it. p: the row as read (its parts views into it).
void Gedcom7Writer::WithPhrase(Rows& rows, std::size_t i, const Parsed& p, Rule rule, View value, View phrase) {
    std::u16string row = MakeRow(p.level, p.tag, value);
    const std::u16string before = std::exchange(rows[i], std::move(row));
    // (A row holds no break: the text is one line as it stands.)
    if (phrase.empty()) {
        pass_.AddChange(rule, before, rows[i], {u" "sv, before, u" -> "sv, rows[i], u", "sv}, false);
        return;
    }
    Insert(rows, i + 1, MakeRow(p.level + 1, u"PHRASE", phrase));
    pass_.AddChange(rule, before, pass_.WantsRows() ? Joined(rows, i, i + 2) : std::u16string(),
                    {u" "sv, before, u" -> "sv, rows[i], u" + "sv, rows[i + 1], u", "sv}, false);
}

// --- Codes ---------------------------------------------------------------------

void Gedcom7Writer::Lang(Rows& rows, std::size_t i) {
    const Parsed p = Parse(rows[i]);
    const View tag = gedcom7::LanguageTag(p.value);
    if (tag.empty() || tag == p.value) return;
    const std::u16string before = rows[i];
    rows[i] = MakeRow(p.level, u"LANG", tag);
    Change(Rule::Gedcom7Lang, before, rows[i], {u" "sv, before, u" -> "sv, rows[i], u", "sv});
}

// AFN, RFN and RIN are EXID rows whose TYPE names what the number is of.
void Gedcom7Writer::Exid(Rows& rows, std::size_t i) {
    const Parsed p = Parse(rows[i]);
    if (p.value.empty()) return;
    std::u16string value(p.value), type;
    if (p.tag == u"AFN"sv) {
        type = gedcom7::kAfnType;
    } else if (p.tag == u"RFN"sv) {
        type = gedcom7::kRfnType;
        if (const std::size_t colon = value.find(u':'); colon != std::u16string::npos && colon > 0) {
            type.push_back(u'#');
            AppendPercentEncoded(type, View(value).substr(0, colon), {});
            value.erase(0, colon + 1);
        }
    } else {
        type = gedcom7::kRinType;
        if (!sourceMark_.empty()) {
            type.push_back(u'#');
            AppendPercentEncoded(type, sourceMark_, {});
        }
    }
    const std::u16string before = rows[i];
    rows[i] = MakeRow(p.level, u"EXID", value);
    Insert(rows, i + 1, MakeRow(p.level + 1, u"TYPE", type));
    Change(Rule::Gedcom7Exid, before, Joined(rows, i, i + 2),
           {u" "sv, before, u" -> "sv, Plus(rows, i, i + 2), u", "sv});
}

// An enumeration's value in 7.0's letters; a value that names none becomes
// OTHER (a restriction, which has no OTHER, stays as it is), and a word that
// names a value other than by its letters is kept as the PHRASE. tag: the
// row's tag from now on (RELA becomes ROLE).
void Gedcom7Writer::Enum(Rows& rows, std::size_t i, int set, View tag) {
    const Parsed p = Parse(rows[i]);
    View value = p.value;
    if (value.empty()) return;
    if (value.size() >= 2 && value.front() == u'(' && value.back() == u')') value = value.substr(1, value.size() - 2);
    const auto kind = static_cast<gedcom7::Enumeration>(set);
    View to = gedcom7::EnumValue(kind, value);
    if (tag.empty()) tag = p.tag;
    if (to == p.value && tag == p.tag) return;
    if (to.empty() && kind == gedcom7::Enumeration::Resn) return;
    if (to.empty()) to = u"OTHER";
    const std::u16string before = rows[i], phrase(value);
    rows[i] = MakeRow(p.level, tag, to);
    const bool withPhrase = !SameIgnoringCase(to, phrase);
    if (withPhrase) Insert(rows, i + 1, MakeRow(p.level + 1, u"PHRASE", phrase));
    const std::size_t end = withPhrase ? i + 2 : i + 1;
    Change(Rule::Gedcom7Enum, before, Joined(rows, i, end), {u" "sv, before, u" -> "sv, Plus(rows, i, end), u", "sv});
}

// A tag and ids in the forms 7.0 takes: a tag of another program as an
// extension tag, a standard tag in capitals, an id (of a record, or a
// pointer) in capitals, digits and "_". Whether the row changed.
bool Gedcom7Writer::Forms7(Rows& rows, std::size_t i, const Parsed& p) {
    if (p.level < 0) return false;
    const bool isPointer = text::IsPointer(p.value);
    if (p.xref.empty() && !isPointer && TagTaken(p.tag, p.key)) return false;
    const std::u16string tag = gedcom7::TagOf7(p.tag), xref = p.xref.empty() ? std::u16string() : Id7(p.xref),
                         pointer = isPointer ? Id7(p.value) : std::u16string();
    if (tag.empty() && xref.empty() && pointer.empty()) return false;
    const std::u16string before = rows[i];
    std::u16string row = LevelText(p.level);  // p's parts are views into rows[i]
    if (!p.xref.empty()) row.append(u" ").append(xref.empty() ? p.xref : View(xref));
    row.append(u" ").append(tag.empty() ? p.tag : View(tag));
    if (!p.value.empty()) row.append(u" ").append(pointer.empty() ? p.value : View(pointer));
    rows[i] = std::move(row);
    Change(tag.empty() ? Rule::Gedcom7Xref : Rule::Gedcom7Tag, before, rows[i],
           {u" "sv, before, u" -> "sv, rows[i], u", "sv});
    return true;
}

std::uint32_t Gedcom7Writer::HashMarks::Mark(std::size_t hash) {
    const auto mark = static_cast<std::uint32_t>(hash ^ (static_cast<std::uint64_t>(hash) >> 32));
    return mark == 0 ? 1 : mark;
}

std::size_t Gedcom7Writer::HashMarks::Slot(std::uint32_t mark) const {
    // Fibonacci hashing spreads marks that differ only in high bits.
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = (static_cast<std::size_t>(mark) * 0x9E3779B97F4A7C15ull >> 24) & mask;
    while (slots_[i] != 0 && slots_[i] != mark) i = (i + 1) & mask;
    return i;
}

bool Gedcom7Writer::HashMarks::Contains(std::size_t hash) const {
    return !slots_.empty() && slots_[Slot(Mark(hash))] != 0;
}

bool Gedcom7Writer::HashMarks::Insert(std::size_t hash) {
    if (2 * (used_ + 1) > slots_.size()) {
        std::vector<std::uint32_t> old(std::max<std::size_t>(1024, 2 * slots_.size()), 0);
        old.swap(slots_);
        for (const std::uint32_t mark : old)
            if (mark != 0) slots_[Slot(mark)] = mark;
    }
    const std::uint32_t mark = Mark(hash);
    std::uint32_t& slot = slots_[Slot(mark)];
    if (slot == mark) return false;
    slot = mark;
    ++used_;
    return true;
}

// An id (of a record, or a pointer) as 7.0 writes it; empty: as it stands.
// The same id is always written the same way, and two ids never the same
// way: "@i1@" takes 7.0's form "@I1@" only when no id was written so, else
// "@I1_2@"; an id 7.0 takes ("@I1@") whose form another id took before it
// gets the next free one too. Ids written as they stand are remembered by a
// hash: two that share one only make a new form go on to the next number.
std::u16string Gedcom7Writer::Id7(View id) {
    if (!newIds_.empty())
        if (const auto it = newIds_.find(std::u16string(id)); it != newIds_.end()) return it->second;
    const std::hash<View> hash;
    std::u16string form = gedcom7::XrefOf7(id);
    if (form.empty()) {
        if (madeIds_.empty() || !madeIds_.contains(std::u16string(id))) {
            keptIds_.Insert(hash(id));
            return {};
        }
        form.assign(id);
    }
    const std::u16string stem = form.substr(0, form.size() - 1);
    for (long long n = 2; madeIds_.contains(form) || keptIds_.Contains(hash(form)); ++n) {
        form = stem + u"_";
        text::AppendInt(form, n);
        form.push_back(u'@');
    }
    madeIds_.insert(form);
    newIds_.emplace(id, form);
    return form;
}

// --- Names, associations and events ----------------------------------------------

namespace {

// The row above rows[i] whose level is one less (npos: none).
std::size_t ParentRow(const std::vector<std::u16string>& rows, std::size_t i) {
    const int level = Parse(rows[i]).level;
    for (std::size_t k = i; k-- > 0;)
        if (Parse(rows[k]).level == level - 1) return k;
    return std::u16string::npos;
}

}  // namespace

// A name's or place's romanized (ROMN) or phonetic (FONE) form is a TRAN
// whose LANG tells its script by the form's TYPE; a type that names no
// language tag is kept in a NOTE beside the TRAN (7.0 has none below it).
void Gedcom7Writer::Translation(Rows& rows, std::size_t i) {
    const Parsed p = Parse(rows[i]);
    const std::size_t up = ParentRow(rows, i);
    if (up == std::u16string::npos) return;
    if (const View above = Parse(rows[up]).tag; above != u"NAME"sv && above != u"PLAC"sv) return;
    const std::size_t end = SubtreeEnd(rows, i);
    const std::u16string tag(p.tag), before = Joined(rows, i, end);
    std::size_t type = Child(rows, i, u"TYPE");
    const std::u16string typeText = type == std::u16string::npos ? u"" : std::u16string(Parse(rows[type]).value);
    std::u16string was = rows[i];
    if (type != std::u16string::npos) was.append(u" + ").append(rows[type]);
    View lang = gedcom7::TranslationLanguage(tag, typeText);
    const bool known = !lang.empty();
    if (!known) lang = gedcom7::TranslationLanguage(tag);
    rows[i] = MakeRow(p.level, u"TRAN", p.value);
    if (type == std::u16string::npos) Insert(rows, type = i + 1, {});
    rows[type] = MakeRow(p.level + 1, u"LANG", lang);
    std::size_t after = SubtreeEnd(rows, i);
    if (!known && !typeText.empty()) Insert(rows, after++, MakeRow(p.level, u"NOTE", tag + u" TYPE " + typeText));
    Change(Rule::Gedcom7Tran, before, Joined(rows, i, after),
           {u" "sv, was, u" -> "sv, rows[i], u" + "sv, rows[type], known || typeText.empty() ? u""sv : u" + NOTE"sv,
            u", "sv});
}

// Only a person's NAME has parts in 7.0 (GIVN, SURN ...); the NAME of a
// submitter or a repository is its text alone. A part whose text the name
// holds goes; another is kept in a NOTE of the record.
void Gedcom7Writer::NamePieces(Rows& rows, std::size_t i) {
    const Parsed p = Parse(rows[i]);
    const std::u16string name(p.value);
    for (std::size_t k = i + 1; k < rows.size();) {
        const Parsed c = Parse(rows[k]);
        if (c.level <= p.level) break;
        if (c.level != p.level + 1 || !gedcom7::IsNamePiece(c.tag)) {
            k = SubtreeEnd(rows, k);
            continue;
        }
        const std::u16string before = rows[k];
        if (name.find(c.value) != std::u16string::npos) {
            Erase(rows, k, k + 1);
            Change(Rule::Gedcom7NamePieces, before, {}, {u" \""sv, before, u"\" borttagen (namnet har texten), "sv});
            continue;
        }
        rows[k] = MakeRow(p.level, u"NOTE", std::u16string(c.tag) + u" " + std::u16string(c.value));
        Change(Rule::Gedcom7NamePieces, before, rows[k], {u" "sv, before, u" -> "sv, rows[k], u", "sv});
        ++k;
    }
}

// 5.5.1's ALIA points to another record of the same person; a name written
// there is another name of the person: a NAME of the type AKA.
void Gedcom7Writer::Alias(Rows& rows, std::size_t i) {
    const Parsed p = Parse(rows[i]);
    const std::u16string before = rows[i];
    rows[i] = MakeRow(p.level, u"NAME", p.value);
    Insert(rows, i + 1, MakeRow(p.level + 1, u"TYPE", u"AKA"));
    Change(Rule::Gedcom7Alias, before, Joined(rows, i, i + 2),
           {u" "sv, before, u" -> "sv, Plus(rows, i, i + 2), u", "sv});
}

// 7.0 wants a ROLE in every association: one without a relation gets OTHER,
// which says no more than that the role is not named. 5.5's TYPE of the
// record it points to goes: 7.0 names only persons there.
void Gedcom7Writer::Association(Rows& rows, std::size_t i) {
    const Parsed p = Parse(rows[i]);
    if (const std::size_t type = Child(rows, i, u"TYPE"); type != std::u16string::npos) {
        const std::u16string before = rows[type];
        if (Parse(rows[type]).value == u"INDI"sv) {
            Erase(rows, type, type + 1);
            Change(Rule::Gedcom7Role, before, {},
                   {u" \""sv, before, u"\" borttagen (ASSO pekar alltid på en person), "sv});
        } else {
            rows[type] = MakeRow(p.level + 1, u"NOTE", before.substr(before.find(u' ') + 1));
            Change(Rule::Gedcom7Role, before, rows[type], {u" "sv, before, u" -> "sv, rows[type], u", "sv});
        }
    }
    if (Child(rows, i, u"ROLE") != std::u16string::npos || Child(rows, i, u"RELA") != std::u16string::npos) return;
    Insert(rows, i + 1, MakeRow(p.level + 1, u"ROLE", u"OTHER"));
    Change(Rule::Gedcom7Role, {}, rows[i + 1],
           {u" "sv, rows[i], u" fick \""sv, rows[i + 1], u"\" (ingen relation angiven), "sv});
}

// A person's or family's EVEN wants a TYPE in 7.0; one without gets the
// word for what every EVEN is.
void Gedcom7Writer::EventType(Rows& rows, std::size_t i) {
    const Parsed p = Parse(rows[i]);
    if (p.level != 1) return;
    if (const std::uint64_t record = Parse<gedcom::kReadKey>(rows[0]).key; record != kIndi && record != kFam) return;
    if (Child(rows, i, u"TYPE") != std::u16string::npos) return;
    Insert(rows, i + 1, MakeRow(p.level + 1, u"TYPE", kEventWord));
    Change(Rule::Gedcom7EvenType, {}, rows[i + 1], {u" "sv, rows[i], u" fick \""sv, rows[i + 1], u"\", "sv});
}

// 7.0's SEX has no rows below it: a source citation there goes beside it, to
// the person, with a NOTE that says what it is a source of; lines of text
// (CONT) there go to a NOTE of the person that begins with the SEX row.
void Gedcom7Writer::SexSources(Rows& rows, std::size_t i) {
    const Parsed p = Parse(rows[i]);
    const std::u16string sex = std::u16string(p.tag) + u" " + std::u16string(p.value);
    Rows note;
    std::u16string lines;
    for (std::size_t at; (at = Child(rows, i, u"CONT")) != std::u16string::npos;) {
        if (note.empty()) note.push_back(MakeRow(p.level, u"NOTE", sex));
        note.push_back(rows[at]);
        lines.append(lines.empty() ? u"" : u"\r\n").append(rows[at]);
        Erase(rows, at, at + 1);
    }
    if (!note.empty()) {
        const std::size_t to = SubtreeEnd(rows, i);
        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(to), note.begin(), note.end());
        Change(Rule::Gedcom7SexSource, lines, Joined(note, 0, note.size()),
               {u" CONT under \""sv, sex, u"\" -> \""sv, note[0], u"\" med dem, "sv});
    }
    for (std::size_t at; (at = Child(rows, i, u"SOUR")) != std::u16string::npos;) {
        const std::size_t end = SubtreeEnd(rows, at);
        const std::u16string before = Joined(rows, at, end);
        const Rows citation = CitationBeside(rows, i, at, end);
        Erase(rows, at, end);
        const std::size_t to = SubtreeEnd(rows, i);
        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(to), citation.begin(), citation.end());
        Change(Rule::Gedcom7SexSource, before, Joined(citation, 0, citation.size()),
               {u" \""sv, rows[i], u"\" + \""sv, View(before).substr(0, before.find(u'\r')), u"\" -> \""sv, citation[0],
                u"\" + \""sv, citation.back(), u"\", "sv});
    }
}

// --- Rows with neither value nor rows below ------------------------------------

// 7.0 wants a value or a row below in every structure. An event (its value
// "Y" or none) that has neither gets "Y": the 5.5.1 row said the event
// happened. Any other such row carries no text and goes, and with it a row
// above that is left with neither in turn, as the standard's rule on removed
// data says. The rows' types come from the 7.0 structure table, by their
// superstructure's type and their tag; a record row stays.
void Gedcom7Writer::Filled(Rows& rows, bool added) {
    namespace v7 = gedcom::v7;
    // First the levels and the bare rows: nearly every record has no bare
    // row without rows below it, and then needs no types (a record the
    // writer added always reads them: its rows are gone when the next
    // record may need them).
    facts_.resize(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Parsed p = Parse(rows[i]);
        facts_[i] = {v7::kNoStructure, static_cast<std::int8_t>(p.level),
                     p.level > 0 && p.value.empty() && p.tag != u"CONT"sv && p.tag != u"TRLR"sv};
    }
    bool lone = false;
    for (std::size_t i = 1; i < rows.size() && !lone; ++i)
        lone = facts_[i].bare && !(i + 1 < rows.size() && facts_[i + 1].level > facts_[i].level);
    if (!lone && !added) {
        typesOwed_ = true;
        return;
    }
    Types(rows);
    if (!lone) return;
    for (std::size_t i = rows.size(); i-- > 1;) {
        if (!facts_[i].bare || (i + 1 < rows.size() && facts_[i + 1].level > facts_[i].level)) continue;
        const std::u16string before = rows[i];
        if (facts_[i].type != v7::kNoStructure && v7::Structure(facts_[i].type).payload == v7::Payload::YNull) {
            const Parsed p = Parse(before);
            rows[i] = MakeRow(p.level, p.tag, u"Y");
            Change(Rule::Gedcom7EventY, before, rows[i], {u" "sv, before, u" -> "sv, rows[i], u", "sv});
            continue;
        }
        Erase(rows, i, i + 1);
        facts_.erase(facts_.begin() + static_cast<std::ptrdiff_t>(i));
        Change(Rule::Gedcom7Empty, before, {},
               {u" \""sv, before, u"\" utan värde och underordnade rader borttagen, "sv});
    }
}

// The 7.0 type of each row (facts_), by the types of the rows above
// (typeAt_, which a record that does not begin at level 0 takes from the
// one before).
void Gedcom7Writer::Types(const Rows& rows) {
    namespace v7 = gedcom::v7;
    facts_.resize(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Parsed p = Parse<gedcom::kReadKey>(rows[i]);
        RowFacts& f = facts_[i];
        f = {v7::kNoStructure, static_cast<std::int8_t>(p.level),
             p.level > 0 && p.value.empty() && p.key != kCont && p.key != kTrlr};
        if (p.level < 0) continue;
        const auto level = static_cast<std::size_t>(p.level);
        const v7::StructureId parent = level == 0        ? v7::kDataset
                                       : level <= depth_ ? typeAt_[level - 1]
                                                         : v7::kNoStructure;
        if (parent != v7::kNoStructure) f.type = TypeBelow(parent, p.key);
        typeAt_[level] = f.type;
        depth_ = level + 1;
    }
    typesOwed_ = false;
}

// Before the rows of the record in rows_ give way to the next record (its
// first row first): the types the record left unread, when the next one
// does not begin at level 0 and so goes on from them.
void Gedcom7Writer::TypesBefore(View first) {
    if (typesOwed_ && Parse(first).level != 0) Types(rows_);
}

// The 7.0 type of a tag (by its TagKey) below a type; kNoStructure: none.
std::uint16_t Gedcom7Writer::TypeBelow(std::uint16_t parent, std::uint64_t key) {
    namespace v7 = gedcom::v7;
    TypeMemo& m = typeMemo_[((key ^ parent) * 0x9E3779B97F4A7C15u) >> 56];
    if (m.key != key || m.parent != parent) {
        const v7::SubstructureDef* d = v7::FindSubstructure(parent, key);
        m = {key, parent, d ? d->type : v7::kNoStructure};
    }
    return m.type;
}

// Whether 7.0 takes the tag as it is written: TagOf7 has nothing to change.
// (TagTaken asks once for a tag with a key.)
bool Gedcom7Writer::TagTakenOnce(View tag) { return gedcom7::TagOf7(tag).empty(); }

// --- The header and the submission record --------------------------------------

void Gedcom7Writer::Header(Rows& rows) {
    std::size_t gedcEnd = 1;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const Parsed p = Parse(rows[i]);
        if (p.level != 1) continue;
        const std::size_t end = SubtreeEnd(rows, i);
        if (p.tag == u"GEDC"sv) {
            const std::u16string before = Joined(rows, i, end);
            Erase(rows, i + 1, end);
            Insert(rows, i + 1, u"2 VERS " + std::u16string(gedcom7::kVersion));
            gedcEnd = i + 2;
            if (const std::u16string after = Joined(rows, i, i + 2); after != before)
                Change(Rule::Gedcom7Header, before, after, {u" \"1 GEDC\" -> \"2 VERS 7.0\" utan FORM, "sv});
            ++i;
        } else if (p.tag == u"CHAR"sv) {
            const std::u16string before = Joined(rows, i, end);
            Erase(rows, i, end);
            Change(Rule::Gedcom7Header, before, {},
                   {u" \""sv, before.substr(0, before.find(u'\r')), u"\" borttagen: 7.0 är alltid UTF-8, "sv});
            --i;
        } else if (p.tag == u"SUBN"sv) {
            const std::u16string before = Joined(rows, i, end);
            Erase(rows, i, end);
            Change(Rule::Gedcom7Subn, before, {}, {u" \""sv, before, u"\" borttagen (7.0 har ingen SUBN), "sv});
            --i;
        } else if (p.tag == u"SOUR"sv) {
            sourceMark_.assign(p.value);
        } else if (!gedcom7::IsExtensionTag(p.tag) &&
                   std::find(std::begin(kHeaderTags), std::end(kHeaderTags), p.tag) == std::end(kHeaderTags)) {
            KeepInHeaderNote(rows, i);
            --i;
        }
    }
    // Every extension tag the file keeps, declared; a SCHMA the file has
    // keeps its TAG rows (a 7.0 file read again).
    std::size_t schema = std::u16string::npos;
    for (std::size_t i = 1; i < rows.size() && schema == std::u16string::npos; ++i)
        if (const Parsed p = Parse(rows[i]); p.level == 1 && p.tag == u"SCHMA"sv) schema = i;
    Rows added;
    std::u16string names;
    for (const std::u16string& tag : tags_) {
        bool declared = false;
        if (schema != std::u16string::npos)
            for (std::size_t k = schema + 1, end = SubtreeEnd(rows, schema); k < end && !declared; ++k) {
                const Parsed t = Parse(rows[k]);
                declared = t.level == 2 && t.tag == u"TAG"sv && t.value.starts_with(tag) &&
                           (t.value.size() == tag.size() || t.value[tag.size()] == u' ');
            }
        if (declared) continue;
        added.push_back(u"2 TAG " + tag + u" " + TagUri(tag));
        names.append(names.empty() ? u"" : u", ").append(tag);
    }
    if (added.empty()) return;
    if (schema == std::u16string::npos) {
        added.insert(added.begin(), u"1 SCHMA");
        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(gedcEnd), added.begin(), added.end());
    } else {
        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(SubtreeEnd(rows, schema)), added.begin(), added.end());
    }
    Change(Rule::Gedcom7Schema, {}, Joined(added, 0, added.size()),
           {schema == std::u16string::npos ? u" \"1 SCHMA\" tillagd med TAG för "sv : u" \"1 SCHMA\" fick TAG för "sv,
            names, u", "sv});
}

// A header row that 7.0 has no place for (FILE), with the rows below it,
// goes into the header's NOTE as lines "TAG value".
void Gedcom7Writer::KeepInHeaderNote(Rows& rows, std::size_t at) {
    const std::size_t end = SubtreeEnd(rows, at);
    Rows lines;
    for (std::size_t k = at; k < end; ++k) {
        const Parsed c = Parse(rows[k]);
        lines.push_back(std::u16string(c.tag) + (c.value.empty() ? u"" : u" ") + std::u16string(c.value));
    }
    const std::u16string before = Joined(rows, at, end);
    Erase(rows, at, end);
    std::size_t note = std::u16string::npos;
    for (std::size_t k = 1; k < rows.size() && note == std::u16string::npos; ++k)
        if (const Parsed c = Parse(rows[k]); c.level == 1 && c.tag == u"NOTE"sv) note = k;
    Rows added;
    if (note == std::u16string::npos) {
        added.push_back(MakeRow(1, u"NOTE", lines[0]));
        for (std::size_t k = 1; k < lines.size(); ++k) added.push_back(MakeRow(2, u"CONT", lines[k]));
        rows.insert(rows.end(), added.begin(), added.end());
    } else {
        std::size_t to = SubtreeEnd(rows, note);
        for (const std::u16string& line : lines) {
            added.push_back(MakeRow(2, u"CONT", line));
            Insert(rows, to++, added.back());
        }
    }
    Change(Rule::Gedcom7Header, before, Joined(added, 0, added.size()),
           {u" \""sv, View(before).substr(0, before.find(u'\r')), u"\" -> huvudets NOTE, "sv});
}

// 7.0 has no submission record: it becomes a shared note whose lines are its
// rows ("FAMF Familjefil").
void Gedcom7Writer::Submission(Rows& rows) {
    const Parsed head = Parse(rows[0]);
    const std::u16string before = Joined(rows, 0, rows.size());
    Rows note = {u"0 " + std::u16string(head.xref) + u" SNOTE SUBN"};
    for (std::size_t k = 1; k < rows.size(); ++k) {
        const Parsed c = Parse(rows[k]);
        if (c.tag == u"CONC"sv && note.size() > 1) {
            note.back().append(c.value);
            continue;
        }
        note.push_back(
            MakeRow(1, u"CONT", std::u16string(c.tag) + (c.value.empty() ? u"" : u" ") + std::u16string(c.value)));
    }
    rows = std::move(note);
    Change(Rule::Gedcom7Subn, before, Joined(rows, 0, rows.size()),
           {u" 0 SUBN -> 0 SNOTE med dess rader som text, "sv});
}

// --- Media -----------------------------------------------------------------------

// A media link with its file in it becomes a multimedia record of its own,
// written after the record, and the link points to it.
void Gedcom7Writer::MediaLink(Rows& rows, std::size_t i) {
    const Parsed p = Parse(rows[i]);
    const std::size_t end = SubtreeEnd(rows, i);
    const std::u16string id = NewId(kMediaId);
    Rows record = {u"0 " + id + u" OBJE"};
    for (std::size_t k = i + 1; k < end; ++k) record.push_back(Relevel(rows[k], -p.level));
    const std::u16string before = Joined(rows, i, end);
    Erase(rows, i + 1, end);
    rows[i] = MakeRow(p.level, u"OBJE", id);
    Change(Rule::Gedcom7Media, before, rows[i] + u"\r\n" + record[0],
           {u" \""sv, LevelText(p.level), u" OBJE\" -> \""sv, rows[i], u"\" + \""sv, record[0], u"\", "sv});
    for (std::size_t k = 1; k < record.size(); ++k) Row(record, k);
    MediaRecord(record);
    added_.push_back(std::move(record));
}

// A multimedia record's files: the path as a URL, the format as a media type
// (an unknown one kept in a NOTE), the type of medium as MEDI under FORM, the
// title under the file.
void Gedcom7Writer::MediaRecord(Rows& rows) {
    FormUnderFile(rows);
    std::size_t firstFile = std::u16string::npos;
    Rows notes;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const Parsed p = Parse(rows[i]);
        if (p.level != 1 || p.tag != u"FILE"sv) continue;
        if (firstFile == std::u16string::npos) firstFile = i;
        const std::u16string path(p.value);
        // (A 7.0 file's FILE is a URL already.)
        if (const std::u16string url = FileUrl(path); url != path && !pass_.Gedcom7Source()) {
            const std::u16string before = rows[i];
            rows[i] = MakeRow(1, u"FILE", url);
            Change(Rule::Gedcom7Media, before, rows[i], {u" "sv, before, u" -> "sv, rows[i], u", "sv});
        }
        const std::size_t form = Child(rows, i, u"FORM");
        if (form == std::u16string::npos) {
            View type = gedcom7::MediaTypeOfFile(path);
            if (type.empty()) type = gedcom7::kUnknownMediaType;
            Insert(rows, i + 1, MakeRow(2, u"FORM", type));
            Change(Rule::Gedcom7Media, {}, rows[i + 1], {u" \""sv, rows[i + 1], u"\" tillagd, "sv});
            continue;
        }
        const Parsed f = Parse(rows[form]);
        if (f.value.find(u'/') == View::npos) {
            View type = gedcom7::MediaTypeOfFormat(f.value);
            const std::u16string before = rows[form];
            if (type.empty()) {
                type = gedcom7::kUnknownMediaType;
                notes.push_back(u"1 NOTE Medieformat: " + std::u16string(f.value));
            }
            rows[form] = MakeRow(2, u"FORM", type);
            Change(Rule::Gedcom7Media, before, rows[form],
                   {u" "sv, before, u" -> "sv, rows[form], type == gedcom7::kUnknownMediaType ? u" + 1 NOTE"sv : u""sv,
                    u", "sv});
        }
        // 5.5.1 names the type of medium of a record's file TYPE.
        if (const std::size_t type = Child(rows, form, u"TYPE"); type != std::u16string::npos) {
            const std::u16string before = rows[type];
            rows[type] = MakeRow(3, u"MEDI", Parse(rows[type]).value);
            Change(Rule::Gedcom7Media, before, rows[type], {u" "sv, before, u" -> "sv, rows[type], u", "sv});
            Enum(rows, type, static_cast<int>(gedcom7::Enumeration::Medi));
        }
    }
    if (firstFile != std::u16string::npos) {
        // The titles go under the first file, in their order.
        Rows titles;
        for (std::size_t i = rows.size() - 1; i > 0; --i) {
            const Parsed p = Parse(rows[i]);
            if (p.level != 1 || p.tag != u"TITL"sv) continue;
            const std::size_t end = SubtreeEnd(rows, i);
            Rows title;
            for (std::size_t k = i; k < end; ++k) title.push_back(Relevel(rows[k], 1));
            Change(Rule::Gedcom7Media, rows[i], title[0], {u" "sv, rows[i], u" -> "sv, title[0], u" under FILE, "sv});
            titles.insert(titles.begin(), title.begin(), title.end());
            Erase(rows, i, end);
            if (i < firstFile) firstFile -= end - i;
        }
        const std::size_t to = SubtreeEnd(rows, firstFile);
        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(to), titles.begin(), titles.end());
    }
    rows.insert(rows.end(), notes.begin(), notes.end());
}

// 5.5 names the format beside the file, at the record's level: it goes under
// the first file that has none, with the rows below it; one that finds no
// such file is kept in a NOTE.
void Gedcom7Writer::FormUnderFile(Rows& rows) {
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const Parsed p = Parse(rows[i]);
        if (p.level != 1 || p.tag != u"FORM"sv) continue;
        std::size_t file = std::u16string::npos;
        for (std::size_t k = 1; k < rows.size() && file == std::u16string::npos; ++k)
            if (const Parsed f = Parse(rows[k]);
                f.level == 1 && f.tag == u"FILE"sv && Child(rows, k, u"FORM") == std::u16string::npos)
                file = k;
        const std::size_t end = SubtreeEnd(rows, i);
        const std::u16string before = Joined(rows, i, end);
        if (file == std::u16string::npos) {
            // The note keeps every row below the format as a line of its own:
            // a CONT row's text as it is, another row as its tag and value.
            rows[i] = MakeRow(1, u"NOTE", u"Medieformat: " + std::u16string(p.value));
            for (std::size_t k = i + 1; k < end; ++k) {
                const Parsed c = Parse(rows[k]);
                std::u16string line(c.tag == u"CONT"sv ? View() : c.tag);
                if (c.tag != u"CONT"sv && !c.value.empty()) line.push_back(u' ');
                line.append(c.value);
                rows[k] = MakeRow(2, u"CONT", line);
            }
            Change(Rule::Gedcom7Media, before, Joined(rows, i, end),
                   {u" "sv, before, u" -> "sv, Plus(rows, i, end), u", "sv});
            i = end - 1;
            continue;
        }
        Rows form;
        for (std::size_t k = i; k < end; ++k) form.push_back(Relevel(rows[k], 1));
        Erase(rows, i, end);
        if (file > i) file -= end - i;
        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(file + 1), form.begin(), form.end());
        Change(Rule::Gedcom7Media, before, form[0], {u" "sv, before, u" -> "sv, form[0], u" under FILE, "sv});
        i = 0;  // the rows moved: look again from the start
    }
}

// --- Source citations --------------------------------------------------------------

// A source citation that names its source by text (5.5.1's source
// description) points to a source record made of it: the text as its TITL,
// the citation's TEXT as the record's TEXT.
void Gedcom7Writer::SourceLink(Rows& rows, std::size_t i) {
    const Parsed p = Parse(rows[i]);
    const std::u16string id = NewId(kSourceId);
    Rows record = {u"0 " + id + u" SOUR", MakeRow(1, u"TITL", p.value)};
    const std::u16string before = rows[i];
    std::size_t end = SubtreeEnd(rows, i);
    for (std::size_t k = i + 1; k < end;) {
        const Parsed c = Parse(rows[k]);
        if (c.level == p.level + 1 && (c.tag == u"CONT"sv || c.tag == u"CONC"sv)) {
            record.push_back(MakeRow(2, c.tag, c.value));
            Erase(rows, k, k + 1);
            --end;
        } else if (c.level == p.level + 1 && c.tag == u"TEXT"sv) {
            const std::size_t textEnd = SubtreeEnd(rows, k);
            for (std::size_t t = k; t < textEnd; ++t) record.push_back(Relevel(rows[t], -p.level));
            Erase(rows, k, textEnd);
            end -= textEnd - k;
        } else {
            k = SubtreeEnd(rows, k);
        }
    }
    rows[i] = MakeRow(p.level, u"SOUR", id);
    Change(Rule::Gedcom7Source, before, rows[i] + u"\r\n" + Joined(record, 0, record.size()),
           {u" \""sv, LevelText(p.level), u" SOUR\" med text -> \""sv, rows[i], u"\" + \""sv, record[0], u"\", "sv});
    for (std::size_t k = 1; k < record.size(); ++k) Row(record, k);
    added_.push_back(std::move(record));
}

}  // namespace kvistra
