#include "Gedcom7Check.h"

#include <algorithm>
#include <bitset>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Gedcom7Schema.h"
#include "RowReader.h"
#include "TagKey.h"

namespace kvistra {

namespace {

namespace v7 = gedcom::v7;
using v7::Payload;
using v7::StructureId;
using View = std::u16string_view;

constexpr bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
constexpr bool IsUpper(char16_t c) { return c >= u'A' && c <= u'Z'; }
constexpr bool IsAlpha(char16_t c) { return IsUpper(c) || (c >= u'a' && c <= u'z'); }
constexpr bool IsTagChar(char16_t c) { return IsUpper(c) || IsDigit(c) || c == u'_'; }

bool AllOf(View s, bool (*is)(char16_t)) { return !s.empty() && std::all_of(s.begin(), s.end(), is); }
bool IsInteger(View s) {
    return AllOf(s, [](char16_t c) { return IsDigit(c); });
}
bool IsStdTag(View s) { return !s.empty() && IsUpper(s[0]) && std::all_of(s.begin(), s.end(), IsTagChar); }

// The words of a value split at single blanks (an empty word: two blanks in a row).
struct Words {
    static constexpr int kMax = 12;
    View item[kMax];
    int count = 0;
    bool overflow = false;
    explicit Words(View s, char16_t by = u' ') {
        std::size_t at = 0;
        for (;;) {
            const std::size_t end = s.find(by, at);
            const View w = s.substr(at, end == View::npos ? View::npos : end - at);
            if (count == kMax) {
                overflow = true;
                return;
            }
            item[count++] = w;
            if (end == View::npos) return;
            at = end + 1;
        }
    }
};

// date = [calendar D] [[day D] month D] year [D epoch], over words [b, e).
bool IsDate(const Words& w, int b, int e) {
    if (b >= e) return false;
    const v7::CalendarDef* calendar = v7::FindCalendar(u"GREGORIAN");
    bool extCalendar = false;
    if (!IsInteger(w.item[b])) {
        const v7::CalendarDef* named = v7::FindCalendar(w.item[b]);
        if (named) calendar = named, ++b;
        else if (v7value::IsExtTag(w.item[b])) extCalendar = true, ++b;
    }
    if (b >= e) return false;
    if (!IsInteger(w.item[e - 1])) {  // an epoch
        const View epoch = w.item[e - 1];
        // An extension calendar may have extension epochs; the standard's have their own.
        if (extCalendar ? !(v7value::IsExtTag(epoch) || epoch == u"BCE") : !v7::HasEpoch(*calendar, epoch))
            return false;
        --e;
    }
    const int n = e - b;
    if (n < 1 || n > 3 || !IsInteger(w.item[e - 1])) return false;
    if (n >= 2) {
        const View month = w.item[e - 2];
        if (extCalendar ? !(IsStdTag(month) || v7value::IsExtTag(month)) : !v7::HasMonth(*calendar, month))
            return false;
    }
    return n < 3 || IsInteger(w.item[b]);
}

int FindWord(const Words& w, int from, View word) {
    for (int i = from; i < w.count; ++i)
        if (w.item[i] == word) return i;
    return -1;
}

// DatePeriod over all words: [TO date] / FROM date [TO date].
bool IsPeriodWords(const Words& w) {
    if (w.item[0] == u"TO") return IsDate(w, 1, w.count);
    if (w.item[0] != u"FROM") return false;
    const int to = FindWord(w, 1, u"TO");
    return to < 0 ? IsDate(w, 1, w.count) : IsDate(w, 1, to) && IsDate(w, to + 1, w.count);
}

// A restricted-name of a media type (RFC 6838).
std::size_t RestrictedName(View s, std::size_t at) {
    if (at >= s.size() || !(IsAlpha(s[at]) || IsDigit(s[at]))) return 0;
    std::size_t i = at + 1;
    while (i < s.size() && i - at < 127 &&
           (IsAlpha(s[i]) || IsDigit(s[i]) || View(u"!#$&-^_.+").find(s[i]) != View::npos))
        ++i;
    return i - at;
}

bool IsTokenChar(char16_t c) { return IsAlpha(c) || IsDigit(c) || View(u"!#$%&'*+-.^_`|~").find(c) != View::npos; }

// upto: "90" / [0-8] digit, or "180" / "1" [0-7] digit / [["0"] digit] digit.
bool IsDegrees(View s, bool longitude) {
    const std::size_t dot = s.find(u'.');
    const View whole = s.substr(0, dot);
    if (dot != View::npos && !IsInteger(s.substr(dot + 1))) return false;
    if (!IsInteger(whole) || whole.size() > (longitude ? 3u : 2u)) return false;
    int v = 0;
    for (char16_t c : whole) v = v * 10 + (c - u'0');
    return v <= (longitude ? 180 : 90);
}

// The banned characters: C0 other than tab, LF and CR; DEL; C1; a surrogate
// not in a pair; U+FFFE and U+FFFF. The position of the first, or npos.
std::size_t FindBanned(View s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        if (c >= 0x20 && c < 0x7F) continue;
        if (c == u'\t' || c == u'\n' || c == u'\r') continue;
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xFFFE || c == 0xFFFF) return i;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
                ++i;
                continue;
            }
            return i;
        }
        if (c >= 0xDC00 && c <= 0xDFFF) return i;
    }
    return View::npos;
}

std::u16string Hex(char16_t c) {
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    std::u16string out = u"U+";
    for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(c >> shift) & 0xF];
    return out;
}

std::u16string Number(long long v) {
    std::u16string s = v < 0 ? u"-" : u"";
    const std::string digits = std::to_string(v < 0 ? -v : v);
    s.append(digits.begin(), digits.end());
    return s;
}

// Tags that earlier versions have and 7.0 does not, with what replaces them.
struct DroppedTag {
    View tag, text;
};
constexpr DroppedTag kDroppedTags[] = {
    {u"CONC", u"CONC finns inte i GEDCOM 7.0; en rad fortsätter i värdet och en radbrytning skrivs med CONT"},
    {u"CHAR", u"CHAR finns inte i GEDCOM 7.0; en fil i GEDCOM 7.0 är alltid UTF-8"},
};

View PayloadExample(Payload p) {
    switch (p) {
        case Payload::Integer: return u"ett heltal";
        case Payload::Time: return u"en tid (tt:mm eller tt:mm:ss)";
        case Payload::Age: return u"en ålder (till exempel 35y 11m, > 5y)";
        case Payload::Language: return u"en språkkod enligt BCP 47 (till exempel sv, en-GB)";
        case Payload::MediaType: return u"en mediatyp (till exempel image/jpeg)";
        case Payload::Latitude: return u"en latitud (till exempel N59.3293)";
        case Payload::Longitude: return u"en longitud (till exempel E18.0686)";
        case Payload::Name: return u"ett namn med efternamnet mellan två \"/\" (till exempel Anna /Berg/)";
        default: return u"ett giltigt värde";
    }
}

}  // namespace

// ---------------------------------------------------------------- values

namespace v7value {

bool IsExtTag(View s) { return s.size() >= 2 && s[0] == u'_' && std::all_of(s.begin() + 1, s.end(), IsTagChar); }

bool IsXref(View s) {
    return s.size() >= 3 && s.front() == u'@' && s.back() == u'@' && s != u"@VOID@" &&
           std::all_of(s.begin() + 1, s.end() - 1, IsTagChar);
}

bool IsDateValue(View s) {
    if (s.empty()) return true;
    const Words w(s);
    if (w.overflow) return false;
    const View first = w.item[0];
    if (first == u"BET") {
        const int andAt = FindWord(w, 1, u"AND");
        return andAt > 0 && IsDate(w, 1, andAt) && IsDate(w, andAt + 1, w.count);
    }
    if (first == u"AFT" || first == u"BEF" || first == u"ABT" || first == u"CAL" || first == u"EST")
        return IsDate(w, 1, w.count);
    if (first == u"FROM" || first == u"TO") return IsPeriodWords(w);
    return IsDate(w, 0, w.count);
}

bool IsDatePeriod(View s) {
    if (s.empty()) return true;
    const Words w(s);
    return !w.overflow && IsPeriodWords(w);
}

bool IsDateExact(View s) {
    const Words w(s);
    return w.count == 3 && IsInteger(w.item[0]) && v7::HasMonth(*v7::FindCalendar(u"GREGORIAN"), w.item[1]) &&
           IsInteger(w.item[2]);
}

bool IsTime(View s) {
    std::size_t i = 0;
    const auto digits = [&](std::size_t n) {
        for (std::size_t k = 0; k < n; ++k)
            if (i + k >= s.size() || !IsDigit(s[i + k])) return false;
        return true;
    };
    // hour: one digit, or two up to 23
    if (digits(2)) {
        if ((s[0] - u'0') * 10 + (s[1] - u'0') > 23) return false;
        i = 2;
    } else if (digits(1)) {
        i = 1;
    } else {
        return false;
    }
    for (int part = 0; part < 2; ++part) {  // minute, then an optional second
        if (i == s.size() && part == 1) return true;
        if (i >= s.size() || s[i] != u':') return part == 1 && s.substr(i) == u"Z";
        ++i;
        if (!digits(2) || s[i] > u'5') return false;
        i += 2;
    }
    if (i < s.size() && s[i] == u'.') {
        const std::size_t start = ++i;
        while (i < s.size() && IsDigit(s[i])) ++i;
        if (i == start) return false;
    }
    return i == s.size() || s.substr(i) == u"Z";
}

bool IsAge(View s) {
    if (s.empty()) return true;
    if (s[0] == u'<' || s[0] == u'>') {
        if (s.size() < 3 || s[1] != u' ') return false;
        s.remove_prefix(2);
    }
    const Words w(s);
    if (w.overflow || w.count > 4) return false;
    static constexpr View kUnits = u"ymwd";
    std::size_t next = 0;  // the first unit still allowed
    for (int k = 0; k < w.count; ++k) {
        const View item = w.item[k];
        if (item.size() < 2 || !IsInteger(item.substr(0, item.size() - 1))) return false;
        const std::size_t unit = kUnits.find(item.back());
        if (unit == View::npos || unit < next) return false;
        next = unit + 1;
    }
    return true;
}

bool IsLanguage(View s) {
    if (s.empty()) return false;
    const Words w(s, u'-');
    if (w.overflow) return false;
    const View first = w.item[0];
    const bool isAlpha = std::all_of(first.begin(), first.end(), IsAlpha);
    if (first == u"x" || first == u"X" || first == u"i" || first == u"I") {
        if (w.count < 2) return false;
    } else if (!isAlpha || first.size() < 2 || first.size() > 3) {
        // The primary language: an ISO 639 code. The grammar also reads 4 to
        // 8 letters, which no registered language has ("Swedish", "svenska").
        return false;
    }
    for (int k = 1; k < w.count; ++k) {
        const View sub = w.item[k];
        if (sub.empty() || sub.size() > 8) return false;
        if (!std::all_of(sub.begin(), sub.end(), [](char16_t c) { return IsAlpha(c) || IsDigit(c); })) return false;
    }
    return true;
}

bool IsMediaType(View s) {
    const std::size_t type = RestrictedName(s, 0);
    if (type == 0 || type >= s.size() || s[type] != u'/') return false;
    const std::size_t sub = RestrictedName(s, type + 1);
    if (sub == 0) return false;
    std::size_t i = type + 1 + sub;
    const auto ows = [&] {
        while (i < s.size() && (s[i] == u' ' || s[i] == u'\t')) ++i;
    };
    const auto token = [&] {
        const std::size_t start = i;
        while (i < s.size() && IsTokenChar(s[i])) ++i;
        return i > start;
    };
    while (true) {
        ows();
        if (i == s.size()) return true;
        if (s[i] != u';') return false;
        ++i;
        ows();
        if (i == s.size() || s[i] == u';') continue;
        if (!token() || i >= s.size() || s[i] != u'=') return false;
        ++i;
        if (i < s.size() && s[i] == u'"') {
            ++i;
            while (i < s.size() && s[i] != u'"') i += s[i] == u'\\' ? 2 : 1;
            if (i >= s.size()) return false;
            ++i;
        } else if (!token()) {
            return false;
        }
    }
}

bool IsLatitude(View s) { return s.size() >= 2 && (s[0] == u'N' || s[0] == u'S') && IsDegrees(s.substr(1), false); }

bool IsLongitude(View s) { return s.size() >= 2 && (s[0] == u'E' || s[0] == u'W') && IsDegrees(s.substr(1), true); }

bool IsPersonalName(View s) {
    if (s.empty() || s.find(u'\t') != View::npos) return false;
    const auto slashes = std::count(s.begin(), s.end(), u'/');
    return slashes == 0 || slashes == 2;
}

}  // namespace v7value

// ---------------------------------------------------------------- rows

class Gedcom7Check::Rows {
public:
    Rows(CheckHost& host, View encodingName)
        : host_(host),
          encodingName_(encodingName),
          gedcVers_(v7::FindStructure(u"GEDC-VERS")),
          head_(v7::FindStructure(u"HEAD")),
          trlr_(v7::FindStructure(u"TRLR")),
          schmaTag_(v7::FindStructure(u"TAG")) {
        root_.Set(Kind::Standard, v7::kDataset, u"nivå 0", 0);
    }

    void Row(int row, View text);
    void Finish(int rows);

private:
    // How a row's substructures are checked: by the table (Standard), not at
    // all but for pointers and extension tags (Extension: below an extension
    // tag; Unknown: below a row the table does not know), not at all (Skip:
    // below a row whose level jumped), or none may come (Leaf: CONT, TRLR).
    enum class Kind : std::uint8_t { Standard, Extension, Unknown, Skip, Leaf };
    struct Frame {
        Kind kind = Kind::Standard;
        StructureId type = v7::kNoStructure;
        std::u16string tag;
        int row = 0;
        std::bitset<v7::kMaxSubstructures> seen;
        bool contAllowed = false;  // a CONT may follow: a text payload, no substructure yet
        bool content = false;      // a payload or a substructure
        void Set(Kind k, StructureId t, View tg, int r) {
            kind = k;
            type = t;
            tag.assign(tg);
            row = r;
            seen.reset();
            contAllowed = false;
            content = false;
        }
    };
    struct Declaration {
        std::u16string uri;
        int row;
    };

    void Error(int row, ProblemKind kind, std::initializer_list<View> pieces) {
        host_.Report(row, Severity::Error, kind, pieces);
    }
    void Warn(int row, ProblemKind kind, std::initializer_list<View> pieces) {
        host_.Report(row, Severity::Warning, kind, pieces);
    }

    bool ReadLine(int row, View text, gedcom::RowRead& r, View& value, bool& hasValue);
    void Close(int level);
    void CloseFrame(const Frame& f);
    Frame& Push(int level);
    void StartRecord(int row, View tag);
    void Cont(int row, int level, View xref);
    void Place(int row, int level, const gedcom::RowRead& r, View text, View value, bool hasValue);
    void CheckPayload(int row, View tag, StructureId type, View value, bool hasValue);
    void CheckEnum(int row, View tag, std::uint8_t set, View value);
    void Declare(int row, View value);
    void UseExtension(int row, View tag);
    void ExtensionUsed(int row, View tag);

    CheckHost& host_;
    View encodingName_;
    const StructureId gedcVers_, head_, trlr_, schmaTag_;

    Frame root_;
    std::vector<Frame> frames_;
    int top_ = -1;  // level of the deepest open row

    bool sawRecord_ = false;
    bool trailerSeen_ = false;
    bool afterTrailerReported_ = false;

    // The extension tags: declared by HEAD.SCHMA.TAG, and those used in the
    // header before its end (checked when the header ends).
    bool headerDone_ = false;
    std::unordered_map<std::u16string, Declaration> declared_;
    std::unordered_map<std::u16string, std::pair<std::u16string, int>> uris_;  // URI: tag, row
    std::unordered_set<std::u16string> warned_;
    std::vector<std::pair<int, std::u16string>> headerUses_;
};

void Gedcom7Check::Rows::Row(int row, View text) {
    const std::size_t banned = FindBanned(text);
    if (banned != View::npos)
        Error(row, ProblemKind::BadValue,
              {u"raden innehåller tecknet ", Hex(text[banned]), u", som GEDCOM 7.0 inte tillåter"});

    gedcom::RowRead r;
    View value;
    bool hasValue = false;
    if (!ReadLine(row, text, r, value, hasValue)) return;
    const int level = r.level;
    const View tag = gedcom::TagOf(text, r);
    const View xref = gedcom::XrefOf(text, r);

    if (level > top_ + 1) {
        if (top_ < 0 || frames_[static_cast<std::size_t>(top_)].kind != Kind::Skip) {
            if (top_ < 0) Error(row, ProblemKind::LevelJump, {u"första raden ska ha nivå 0, inte ", Number(level)});
            else
                Error(row, ProblemKind::LevelJump,
                      {u"nivån ökar från ", Number(top_), u" till ", Number(level), u"; högst ett steg är tillåtet"});
        }
        Push(top_ + 1).Set(Kind::Skip, v7::kNoStructure, tag, row);
        return;
    }
    if (tag == u"CONT" && level > 0) return Cont(row, level, xref);
    Close(level);
    if (level == 0) {
        host_.FlushBefore(row);
        StartRecord(row, tag);
    }
    Place(row, level, r, text, value, hasValue);
}

// The line grammar: Level D [Xref D] Tag [D LineVal]. False when the row
// cannot be read as a level and a tag; it then takes no part in the
// structure.
bool Gedcom7Check::Rows::ReadLine(int row, View text, gedcom::RowRead& r, View& value, bool& hasValue) {
    if (text.empty()) {
        Error(row, ProblemKind::EmptyLine, {u"tom rad; GEDCOM 7.0 tillåter inga tomma rader"});
        return false;
    }
    if (text[0] == u' ' || text[0] == u'\t') {
        Error(row, ProblemKind::LeadingBlank, {u"blanktecken före nivånumret; GEDCOM 7.0 tillåter det inte"});
        return false;
    }
    r = gedcom::ReadRow<gedcom::kReadKey>(text);
    const View digits = gedcom::LevelOf(text, r);
    if (digits.empty()) {
        Error(row, ProblemKind::BadLevel, {u"raden börjar inte med ett nivånummer"});
        return false;
    }
    if (!r.Shaped()) {
        Error(row, ProblemKind::BadDelimiter, {u"ett blanktecken ska skilja nivånumret från taggen"});
        return false;
    }
    if (digits.size() > 1 && digits[0] == u'0')
        Error(row, ProblemKind::BadLevel, {u"nivånumret ", digits, u" har en inledande nolla"});
    if (r.tagLength == 0) {
        Error(row, ProblemKind::BadTag,
              {r.xrefLength ? View(u"taggen saknas efter pekar-id:t") : View(u"taggen saknas")});
        return false;
    }
    const std::size_t afterLevel = r.levelLength + 1u;
    if ((r.xrefLength ? r.xrefAt : r.tagAt) != afterLevel)
        Error(row, ProblemKind::BadDelimiter, {u"mer än ett blanktecken efter nivånumret"});
    if (r.xrefLength) {
        const View xref = gedcom::XrefOf(text, r);
        if (!v7value::IsXref(xref))
            Error(row, ProblemKind::BadXref,
                  {u"pekar-id:t ", xref,
                   u" är ogiltigt; GEDCOM 7.0 skriver det med versaler, siffror och _ mellan två @ (inte @VOID@)"});
        if (r.tagAt != r.xrefAt + r.xrefLength + 1u)
            Error(row, ProblemKind::BadDelimiter, {u"mer än ett blanktecken efter pekar-id:t"});
    }
    const View tag = gedcom::TagOf(text, r);
    if (!IsStdTag(tag) && !v7value::IsExtTag(tag)) {
        Error(row, ProblemKind::BadTag,
              {u"taggen ", tag, u" följer inte GEDCOM 7.0: versaler, siffror och _, en egen tagg börjar med _"});
    }
    hasValue = r.TagEnd() < text.size();
    value = hasValue ? text.substr(r.TagEnd() + 1) : View();
    if (hasValue && value.empty()) {
        Error(row, ProblemKind::BadDelimiter, {u"blanktecken efter taggen ", tag, u" utan något värde"});
        hasValue = false;
    }
    if (hasValue && value[0] == u'@' && !(value.size() > 1 && value[1] == u'@') && value != u"@VOID@" &&
        !v7value::IsXref(value))
        Error(row, ProblemKind::BadValue,
              {tag, u" börjar med \"@\" men är ingen pekare (\"", value,
               u"\"); en text skriver ett inledande \"@\" som \"@@\""});
    return true;
}

Gedcom7Check::Rows::Frame& Gedcom7Check::Rows::Push(int level) {
    const std::size_t at = static_cast<std::size_t>(level);
    if (frames_.size() <= at) frames_.resize(at + 1);
    top_ = level;
    return frames_[at];
}

void Gedcom7Check::Rows::Close(int level) {
    for (; top_ >= level; --top_) CloseFrame(frames_[static_cast<std::size_t>(top_)]);
}

// A structure ends: the substructures it requires, a payload or a
// substructure, and at the header's end the extension tags it used.
void Gedcom7Check::Rows::CloseFrame(const Frame& f) {
    if (f.kind == Kind::Standard) {
        for (const v7::SubstructureDef& d : v7::Substructures(f.type))
            if (v7::IsRequired(d.cardinality) && !f.seen.test(d.local))
                Error(f.row, ProblemKind::MissingRow, {f.tag, u" saknar den obligatoriska raden ", d.tag});
    }
    if ((f.kind == Kind::Standard || f.kind == Kind::Extension) && !f.content)
        Error(f.row, ProblemKind::ValueMissing,
              {f.tag, u" har varken värde eller underordnade rader; GEDCOM 7.0 kräver något av dem"});
    if (f.type == head_ && f.kind == Kind::Standard && !headerDone_) {
        headerDone_ = true;
        for (const auto& [row, tag] : headerUses_) ExtensionUsed(row, tag);
        headerUses_.clear();
    }
}

void Gedcom7Check::Rows::StartRecord(int row, View tag) {
    if (!sawRecord_) {
        sawRecord_ = true;
        if (tag != u"HEAD") Error(row, ProblemKind::MissingHead, {u"filen ska börja med 0 HEAD"});
    }
    if (trailerSeen_ && !afterTrailerReported_) {
        afterTrailerReported_ = true;
        Error(row, ProblemKind::AfterTrailer, {u"rader efter 0 TRLR; TRLR ska vara filens sista rad"});
    }
    if (tag == u"TRLR") trailerSeen_ = true;
    if (tag != u"HEAD" && !headerDone_) {  // a file without a header: nothing declares
        headerDone_ = true;
        for (const auto& [at, t] : headerUses_) ExtensionUsed(at, t);
        headerUses_.clear();
    }
}

// A line continuation: right below a row with a text payload, before its
// other substructures.
void Gedcom7Check::Rows::Cont(int row, int level, View xref) {
    Close(level);
    Frame& parent = frames_[static_cast<std::size_t>(level - 1)];
    if (!xref.empty()) Error(row, ProblemKind::XrefNotAllowed, {u"CONT ska inte ha något pekar-id"});
    if (parent.kind == Kind::Skip) {
        Push(level).Set(Kind::Skip, v7::kNoStructure, u"CONT", row);
        return;
    }
    if (parent.contAllowed || parent.kind == Kind::Unknown) parent.content = true;
    else if (parent.kind == Kind::Extension && !parent.content)
        parent.content = true;  // an extension's payload is its own affair
    else
        Error(
            row, ProblemKind::Misplaced,
            {u"CONT får bara stå direkt under en rad vars värde är text, före dess andra underordnade rader (här under ",
             parent.tag, u")"});
    Push(level).Set(Kind::Leaf, v7::kNoStructure, u"CONT", row);
}

void Gedcom7Check::Rows::Place(int row, int level, const gedcom::RowRead& r, View text, View value, bool hasValue) {
    const View tag = gedcom::TagOf(text, r);
    const View xref = gedcom::XrefOf(text, r);
    Frame& self = Push(level);
    Frame& parent = level == 0 ? root_ : frames_[static_cast<std::size_t>(level - 1)];
    parent.content = true;
    parent.contAllowed = false;
    if (level > 0 && !xref.empty())
        Error(row, ProblemKind::XrefNotAllowed, {u"pekar-id:t ", xref, u" får bara stå på en post på nivå 0"});

    const bool pointer = hasValue && (v7value::IsXref(value) || value == u"@VOID@");
    const auto referAny = [&] {
        if (pointer && value != u"@VOID@") host_.Refer(row, value, v7::kNoStructure);
    };
    if (parent.kind == Kind::Skip) {
        self.Set(Kind::Skip, v7::kNoStructure, tag, row);
        return;
    }
    if (parent.kind == Kind::Leaf) {
        Error(row, ProblemKind::Misplaced,
              {tag, u" är inte tillåten under ", parent.tag, u", som inte har några underordnade rader"});
        self.Set(Kind::Unknown, v7::kNoStructure, tag, row);
        return;
    }
    const bool ext = v7value::IsExtTag(tag);
    const bool badTag = !ext && !IsStdTag(tag);  // reported by ReadLine
    if (ext || parent.kind != Kind::Standard || badTag) {
        // An extension structure, or a row below one (its own affair), or
        // below a row that has no place.
        if (ext) UseExtension(row, tag);
        if (level == 0 && !xref.empty()) host_.Define(row, xref, v7::kNoStructure);
        referAny();
        const Kind kind = parent.kind == Kind::Unknown || badTag ? Kind::Unknown : Kind::Extension;
        self.Set(kind, v7::kNoStructure, tag, row);
        self.contAllowed = kind == Kind::Extension;
        self.content = hasValue;
        return;
    }
    const v7::SubstructureDef* sub = r.key != 0 ? v7::FindSubstructure(parent.type, r.key) : nullptr;
    if (sub == nullptr) {
        const auto dropped = std::find_if(std::begin(kDroppedTags), std::end(kDroppedTags),
                                          [tag](const DroppedTag& d) { return d.tag == tag; });
        if (dropped != std::end(kDroppedTags)) Error(row, ProblemKind::UnknownTag, {dropped->text});
        else if (tag == u"CONT")  // at level 0: a continuation of no row
            Error(row, ProblemKind::Misplaced, {u"CONT fortsätter värdet på raden ovanför och kan inte stå på nivå 0"});
        else if (!v7::IsStandardTag(tag))
            Error(row, ProblemKind::UnknownTag, {u"okänd tagg ", tag, u"; GEDCOM 7.0 definierar den inte"});
        else if (level == 0)
            Error(row, ProblemKind::Misplaced, {tag, u" är ingen post som får stå på nivå 0 i GEDCOM 7.0"});
        else Error(row, ProblemKind::Misplaced, {tag, u" är inte tillåten under ", parent.tag, u" i GEDCOM 7.0"});
        referAny();
        self.Set(Kind::Unknown, v7::kNoStructure, tag, row);
        return;
    }
    if (v7::IsSingle(sub->cardinality) && parent.seen.test(sub->local))
        Error(row, ProblemKind::Repeated, {tag, u" får bara förekomma en gång under ", parent.tag});
    parent.seen.set(sub->local);
    if (level == 0 && !xref.empty()) {
        if (sub->type == head_ || sub->type == trlr_)
            Error(row, ProblemKind::XrefNotAllowed, {tag, u" ska inte ha något pekar-id"});
        else host_.Define(row, xref, sub->type);
    }
    self.Set(sub->type == trlr_ ? Kind::Leaf : Kind::Standard, sub->type, tag, row);
    const v7::StructureDef& s = v7::Structure(sub->type);
    self.contAllowed = s.payload == Payload::Text;
    self.content = hasValue || sub->type == trlr_;
    CheckPayload(row, tag, sub->type, value, hasValue);
}

void Gedcom7Check::Rows::CheckPayload(int row, View tag, StructureId type, View value, bool hasValue) {
    const v7::StructureDef& s = v7::Structure(type);
    const bool isPointer = hasValue && (v7value::IsXref(value) || value == u"@VOID@");
    if (isPointer && s.payload != Payload::Pointer) {
        Error(row, ProblemKind::BadValue,
              {tag, u" ska inte peka på en post (här \"", value, u"\")",
               tag == u"NOTE" ? View(u"; en delad anteckning länkas med SNOTE") : View()});
        return;
    }
    const auto bad = [&](ProblemKind kind, View what) {
        Error(row, kind, {tag, u" ska vara ", what, u", inte \"", value, u"\""});
    };
    switch (s.payload) {
        case Payload::None:
            if (hasValue)
                Error(row, ProblemKind::ValueNotAllowed,
                      {tag, u" ska inte ha något värde i GEDCOM 7.0 (här \"", value, u"\")"});
            break;
        case Payload::YNull:
            if (hasValue && value != u"Y")
                Error(row, ProblemKind::BadValue,
                      {tag, u" får bara ha värdet Y eller inget värde (här \"", value, u"\")"});
            break;
        case Payload::Text:
        case Payload::ListText:
            if (type == gedcVers_ && !v7::IsVersion7(value))
                Error(row, ProblemKind::BadVersion,
                      {u"GEDCOM-versionen \"", value, u"\" är ingen 7.0-version (7.0 eller 7.0.x väntas)"});
            break;
        case Payload::Name:
            if (!hasValue) Error(row, ProblemKind::ValueMissing, {tag, u" saknar värde"});
            else if (!v7value::IsPersonalName(value)) bad(ProblemKind::BadValue, PayloadExample(s.payload));
            break;
        case Payload::Date:
            if (!v7value::IsDateValue(value))
                Error(row, ProblemKind::BadDate,
                      {u"ogiltigt datum \"", value, u"\"; det följer inte GEDCOM 7.0:s datumformat"});
            break;
        case Payload::DatePeriod:
            if (!v7value::IsDatePeriod(value))
                Error(row, ProblemKind::BadDate,
                      {tag, u" ska vara en period (FROM datum TO datum, FROM datum eller TO datum), inte \"", value,
                       u"\""});
            break;
        case Payload::DateExact:
            if (!v7value::IsDateExact(value))
                Error(row, ProblemKind::BadDate,
                      {tag, u" ska vara ett exakt datum (dag, månad och år, till exempel 5 MAR 1901), inte \"", value,
                       u"\""});
            break;
        case Payload::Integer:
            if (!IsInteger(value)) bad(ProblemKind::BadValue, PayloadExample(s.payload));
            break;
        case Payload::Time:
            if (!v7value::IsTime(value)) bad(ProblemKind::BadValue, PayloadExample(s.payload));
            break;
        case Payload::Age:
            if (!v7value::IsAge(value)) bad(ProblemKind::BadValue, PayloadExample(s.payload));
            break;
        case Payload::Language:
            if (!v7value::IsLanguage(value)) bad(ProblemKind::BadValue, PayloadExample(s.payload));
            break;
        case Payload::MediaType:
            if (!v7value::IsMediaType(value)) bad(ProblemKind::BadValue, PayloadExample(s.payload));
            break;
        case Payload::Latitude:
            if (!v7value::IsLatitude(value)) bad(ProblemKind::BadValue, PayloadExample(s.payload));
            break;
        case Payload::Longitude:
            if (!v7value::IsLongitude(value)) bad(ProblemKind::BadValue, PayloadExample(s.payload));
            break;
        case Payload::Enum: CheckEnum(row, tag, s.enumSet, value); break;
        case Payload::ListEnum: {
            if (!hasValue) {
                Error(row, ProblemKind::ValueMissing, {tag, u" saknar värde"});
                break;
            }
            const Words items(value, u',');
            for (int k = 0; k < items.count; ++k) {
                View item = items.item[k];
                while (!item.empty() && item.front() == u' ') item.remove_prefix(1);
                while (!item.empty() && item.back() == u' ') item.remove_suffix(1);
                CheckEnum(row, tag, s.enumSet, item);
            }
            break;
        }
        case Payload::FilePath:
            if (!hasValue) Error(row, ProblemKind::ValueMissing, {tag, u" saknar värde"});
            else if (value.find_first_of(u"\\ ") != View::npos ||
                     (value.size() >= 2 && IsAlpha(value[0]) && value[1] == u':'))
                Error(row, ProblemKind::BadValue,
                      {u"sökvägen \"", value,
                       u"\" är ingen URL; GEDCOM 7.0 skriver en fil som URL (file:///C:/Bilder/bild.jpg eller "
                       u"bilder/bild.jpg, blanksteg som %20)"});
            break;
        case Payload::Uri:
            if (!hasValue) Error(row, ProblemKind::ValueMissing, {tag, u" saknar värde"});
            else if (value.find(u' ') != View::npos) bad(ProblemKind::BadValue, u"en URI utan blanksteg");
            break;
        case Payload::TagDef: Declare(row, value); break;
        case Payload::Pointer:
            if (value == u"@VOID@") break;
            if (isPointer) host_.Refer(row, value, s.target);
            else if (!hasValue)
                Error(row, ProblemKind::NotAPointer,
                      {tag, u" saknar pekare till en ", Gedcom7Check::RecordTag(s.target), u"-post"});
            else
                Error(row, ProblemKind::NotAPointer,
                      {tag, u" ska peka på en ", Gedcom7Check::RecordTag(s.target),
                       u"-post (@id@ eller @VOID@), inte \"", value, u"\""});
            break;
    }
}

void Gedcom7Check::Rows::CheckEnum(int row, View tag, std::uint8_t set, View value) {
    if (value.empty()) {
        Error(row, ProblemKind::ValueMissing, {tag, u" saknar värde"});
        return;
    }
    if (v7value::IsExtTag(value)) return UseExtension(row, value);
    if (v7::InEnumSet(set, value)) return;
    Error(row, ProblemKind::BadValue,
          {tag, u"-värdet \"", value, u"\" är inte tillåtet; GEDCOM 7.0 tillåter ", v7::EnumValues(set),
           u" och egna värden som börjar med _"});
}

// HEAD.SCHMA.TAG: "extTag URI". A tag declared again with the same URI is an
// error; with another URI the standard allows it only for meanings that never
// stand in the same place, which the checker cannot see: a warning, as is a
// URI given two tags.
void Gedcom7Check::Rows::Declare(int row, View value) {
    const std::size_t blank = value.find(u' ');
    const View tag = value.substr(0, blank);
    const View uri = blank == View::npos ? View() : value.substr(blank + 1);
    if (!v7value::IsExtTag(tag) || uri.empty() || uri.find(u' ') != View::npos) {
        Error(row, ProblemKind::BadValue,
              {u"TAG ska vara en egen tagg och en URI (till exempel _GODKAND https://example.com/godkand), inte \"",
               value, u"\""});
        return;
    }
    const std::u16string key(tag);
    const auto it = declared_.find(key);
    if (it != declared_.end()) {
        if (it->second.uri == uri)
            Error(row, ProblemKind::BadValue,
                  {u"taggen ", tag, u" är redan deklarerad med samma URI på rad ", Number(it->second.row)});
        else
            Warn(row, ProblemKind::BadValue,
                 {u"taggen ", tag, u" är redan deklarerad med en annan URI på rad ", Number(it->second.row),
                  u"; två betydelser får bara dela tagg om de aldrig står på samma plats"});
        return;
    }
    declared_.emplace(key, Declaration{std::u16string(uri), row});
    const auto [at, fresh] = uris_.emplace(std::u16string(uri), std::make_pair(key, row));
    if (!fresh)
        Warn(row, ProblemKind::BadValue,
             {u"URI:n ", uri, u" är redan deklarerad för taggen ", at->second.first, u" på rad ",
              Number(at->second.second), u"; en URI ska bara ha en tagg"});
}

// An extension tag in use: as a tag, an enumeration value. Those in the
// header wait for its end, where every declaration is known.
void Gedcom7Check::Rows::UseExtension(int row, View tag) {
    if (headerDone_) ExtensionUsed(row, tag);
    else headerUses_.emplace_back(row, std::u16string(tag));
}

void Gedcom7Check::Rows::ExtensionUsed(int row, View tag) {
    const std::u16string key(tag);
    if (declared_.count(key) || !warned_.insert(key).second) return;
    Warn(row, ProblemKind::UserTag,
         {u"egen tagg ", tag, u" är inte deklarerad i HEAD.SCHMA (2 TAG ", tag, u" och en URI)"});
}

void Gedcom7Check::Rows::Finish(int rows) {
    Close(0);
    if (!headerDone_) {
        headerDone_ = true;
        for (const auto& [at, t] : headerUses_) ExtensionUsed(at, t);
        headerUses_.clear();
    }
    if (!trailerSeen_) Error(rows, ProblemKind::MissingTrailer, {u"0 TRLR saknas sist i filen"});
    if (!encodingName_.empty())
        Error(1, ProblemKind::CharMismatch,
              {u"GEDCOM 7.0 ska vara kodad i UTF-8, men filen är kodad som ", encodingName_});
}

// ---------------------------------------------------------------- outside

Gedcom7Check::Gedcom7Check(CheckHost& host, View encodingName) : rows_(std::make_unique<Rows>(host, encodingName)) {}

Gedcom7Check::~Gedcom7Check() = default;

void Gedcom7Check::Row(int row, View text) { rows_->Row(row, text); }

void Gedcom7Check::Finish(int rows) { rows_->Finish(rows); }

View Gedcom7Check::RecordTag(std::uint16_t type) {
    return type < v7::Structures().size() ? v7::Structure(type).tag : View(u"okänd");
}

}  // namespace kvistra
