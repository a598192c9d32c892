#include "GedcomCheck.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "CodeTags.h"
#include "Gedcom7Check.h"
#include "Gedcom7Schema.h"
#include "GedcomDate.h"
#include "GedcomLine.h"
#include "GedcomSchema.h"
#include "Text.h"

namespace kvistra {

namespace {

using gedcom::Node;
using gedcom::Rule;
using gedcom::Schema;
using gedcom::TagId;
using gedcom::Value;
using gedcom::Version;
using View = std::u16string_view;

constexpr int kMaxLevel = 99;
constexpr std::size_t kMaxLineLength = 255;

void AppendInt(std::u16string& out, long long v) {
    if (v < 0) {
        out += u'-';
        v = -v;
    }
    char16_t buf[24];
    int n = 0;
    do {
        buf[n++] = static_cast<char16_t>(u'0' + v % 10);
        v /= 10;
    } while (v);
    while (n) out += buf[--n];
}

View TrimRightBlanks(View s) {
    std::size_t e = s.size();
    while (e > 0 && (s[e - 1] == u' ' || s[e - 1] == u'\t')) --e;
    return s.substr(0, e);
}

using text::IsPointer;

bool EqualsIgnoreCase(View a, View b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
        if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
        if (x != y) return false;
    }
    return true;
}

constexpr View kCharValues[] = {u"ANSEL", u"UTF-8", u"UNICODE", u"ASCII"};
constexpr View kMediaForms55[] = {u"bmp", u"gif", u"jpeg", u"ole", u"pcx", u"tiff", u"wav"};
constexpr View kMediaForms551[] = {u"bmp", u"gif", u"jpg", u"ole", u"pcx", u"tif", u"wav"};

// How each entry of the encoding list stores text, as the messages name it.
constexpr View kEncodingNames[] = {u"ANSI (okänd)",      u"ASCII", u"UTF-7", u"UTF-8", u"UTF-16 little-endian", u"ANSI",
                                   u"UTF-16 big-endian", u"ANSEL"};
constexpr int kEncodingEntries = static_cast<int>(std::size(kEncodingNames));

View VersionText(Version v) { return v == Version::V55 ? u"5.5" : u"5.5.1"; }

// A pointer id as a 64-bit number (never 0): the ids' texts are not kept.
// Two ids of one file that hash alike would be taken for one; with 64 bits
// that is about one file in ten million of a million records.
std::uint64_t IdKey(View id) {
    std::uint64_t h = 1469598103934665603ull;
    for (const char16_t c : id) h = (h ^ c) * 1099511628211ull;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h == 0 ? 1 : h;
}

bool ByRow(const Problem& a, const Problem& b) { return a.row < b.row; }

}  // namespace

// ---------------------------------------------------------------- ids

// The records' pointer ids: for each, by its number (IdKey), the row and the
// record type each check defined it with; two checks of one run (the source
// and its corrected file, each on a thread of its own) share the numbers of
// their ids. A large file has hundreds of thousands of records, so an id
// takes 16 bytes: 56 bits of its number (the other 8 choose the part of the
// table it is in), a 4-bit mark of the record type for each check (the types
// are few: each check keeps a list of them) and each check's row. Each of the
// 256 parts is an open-addressing table with a lock of its own that grows by
// an eighth when nine tenths full, so the table is never held twice while it
// grows, stays at least four fifths full, and the two checks seldom wait for
// each other.
class CheckIds {
public:
    struct Definition {
        std::uint32_t row = 0;  // 0: not defined
        TagId type = gedcom::kNoTag;
    };
    // Defines key in column at row; the definition before, when there is one.
    Definition Define(std::uint64_t key, int column, std::uint32_t row, TagId type) {
        Part& part = PartOf(key);
        const std::lock_guard<std::mutex> lock(part.mutex);
        if (10 * (part.used + 1) > 9 * part.slots.size()) Grow(part);
        Slot& slot = part.slots[Find(part, Rest(key))];
        if (slot.word == 0) {
            slot.word = Rest(key) << kMarkBits;
            ++part.used;
        }
        const Definition before = DefinitionOf(slot, key, column);
        if (before.row == 0) {
            slot.row[column] = row;
            SetMark(slot, column, MarkOf(type, key, column));
        }
        return before;
    }
    Definition Find(std::uint64_t key, int column) {
        Part& part = PartOf(key);
        const std::lock_guard<std::mutex> lock(part.mutex);
        if (part.slots.empty()) return {};
        const Slot& slot = part.slots[Find(part, Rest(key))];
        return slot.word == 0 ? Definition{} : DefinitionOf(slot, key, column);
    }
    // A check starts afresh (the corrected file written a second time).
    void Clear(int column) {
        // Before the first id no column has anything to clear.
        if (made_.load(std::memory_order_acquire))
            for (Part& part : *parts_) {
                const std::lock_guard<std::mutex> lock(part.mutex);
                for (Slot& slot : part.slots) slot.row[column] = 0;
            }
        Types& types = types_[static_cast<std::size_t>(column)];
        types.rare.clear();
    }

private:
    static constexpr int kParts = 256, kPartBits = 8, kMarkBits = 8;
    static constexpr std::uint64_t kRestMask = (std::uint64_t{1} << (64 - kPartBits)) - 1;
    // A type mark: an index into a check's list, or kRare for a type looked up in its map.
    static constexpr std::uint8_t kRare = 15;

    struct Slot {
        std::uint64_t word = 0;  // the number's rest above the marks (4 bits a column); 0: free
        std::uint32_t row[2] = {0, 0};
    };
    struct Part {
        std::mutex mutex;
        std::vector<Slot> slots;
        std::size_t used = 0;
    };
    // The record types of one check (only its own thread uses them).
    struct Types {
        std::array<TagId, kRare> list{};
        std::uint8_t count = 0;
        std::map<std::uint64_t, TagId> rare;  // the 16th type and on, by id
    };

    Part& PartOf(std::uint64_t key) {
        std::call_once(making_, [this] {
            parts_ = std::make_unique<std::array<Part, kParts>>();
            made_.store(true, std::memory_order_release);
        });
        return (*parts_)[static_cast<std::size_t>(key >> (64 - kPartBits))];
    }
    // Never 0, which marks a free slot.
    static std::uint64_t Rest(std::uint64_t key) { return (key & kRestMask) == 0 ? 1 : key & kRestMask; }
    // The slot of rest, or the free slot where it goes; the search starts
    // where the low 32 bits put it in the part.
    static std::size_t Find(const Part& part, std::uint64_t rest) {
        const std::size_t n = part.slots.size();
        std::size_t i = static_cast<std::size_t>((rest & 0xFFFFFFFFu) * n >> 32);
        while (part.slots[i].word != 0 && part.slots[i].word >> kMarkBits != rest)
            if (++i == n) i = 0;
        return i;
    }
    static void Grow(Part& part) {
        std::vector<Slot> slots(std::max<std::size_t>(16, part.slots.size() + part.slots.size() / 8));
        slots.swap(part.slots);
        for (const Slot& s : slots)
            if (s.word != 0) part.slots[Find(part, s.word >> kMarkBits)] = s;
    }
    static void SetMark(Slot& slot, int column, std::uint8_t mark) {
        const int shift = 4 * column;
        slot.word = (slot.word & ~(std::uint64_t{0xF} << shift)) | (std::uint64_t{mark} << shift);
    }
    Definition DefinitionOf(const Slot& slot, std::uint64_t key, int column) const {
        const std::uint32_t row = slot.row[column];
        if (row == 0) return {};
        const Types& types = types_[static_cast<std::size_t>(column)];
        const auto mark = static_cast<std::uint8_t>((slot.word >> (4 * column)) & 0xF);
        return {row, mark == kRare ? types.rare.at(key) : types.list[mark]};
    }
    std::uint8_t MarkOf(TagId type, std::uint64_t key, int column) {
        Types& types = types_[static_cast<std::size_t>(column)];
        const auto end = types.list.begin() + types.count;
        const auto known = std::find(types.list.begin(), end, type);
        if (known != end) return static_cast<std::uint8_t>(known - types.list.begin());
        if (types.count < kRare) {
            types.list[types.count] = type;
            return types.count++;
        }
        types.rare[key] = type;
        return kRare;
    }

    std::once_flag making_;
    std::atomic<bool> made_{false};
    std::unique_ptr<std::array<Part, kParts>> parts_;  // made with the first id
    std::array<Types, 2> types_;
};

std::shared_ptr<CheckIds> SharedCheckIds() { return std::make_shared<CheckIds>(); }

// A file whose header names version 7.0 is checked by Gedcom7Check, which
// reports through this checker (CheckHost).
class GedcomChecker::Checker : private CheckHost {
public:
    Checker(const CheckOptions& options, ProblemSink sink, std::shared_ptr<CheckIds> ids, int column)
        : options_(options),
          schema_(Schema::Get()),
          sink_(sink),
          column_(ids ? column : 0),
          ids_(ids ? std::move(ids) : std::make_shared<CheckIds>()) {
        ids_->Clear(column_);
        for (const Version v : {Version::V55, Version::V551})
            for (int node = 0; node < gedcom::kNodeCount; ++node)
                for (const Rule* r : schema_.Required(v, static_cast<Node>(node)))
                    required_[static_cast<std::size_t>(v)][static_cast<std::size_t>(node)].set(r->local);
    }

    void Add(View line);
    void SetByteOrderMark(bool mark) { options_.byteOrderMark = mark; }
    std::vector<Problem> Finish();
    const CheckSummary& Summary() const { return summary_; }

private:
    struct Frame {
        Node node = Node::Root;
        int row = 0;
        gedcom::SeenBits seen;
        void Set(Node n, View t, int r) {
            node = n;
            row = r;
            seen = {};
            size_ = t.size();
            if (size_ <= kShort) std::copy(t.begin(), t.end(), short_.begin());
            else long_.assign(t);
        }
        // A copy: the row is gone when the next comes. A tag is short (a
        // longer one is an error), so it is copied without a string's work.
        View Tag() const { return size_ <= kShort ? View(short_.data(), size_) : View(long_); }

    private:
        static constexpr std::size_t kShort = 32;
        std::size_t size_ = 0;
        std::array<char16_t, kShort> short_{};
        std::u16string long_;
    };
    // The references to an id not defined yet, with its text for the messages.
    struct Pending {
        std::u16string text;
        std::vector<std::pair<int, TagId>> refs;  // row, the record type it must name
    };

    // A problem found; its text sits in texts_ until it is given out.
    struct Found {
        int row;
        Severity severity;
        ProblemKind kind;
        std::uint32_t at, size;  // of the text in texts_
    };

    void Report(int row, Severity severity, ProblemKind kind, std::initializer_list<View> pieces) override;
    void Error(int row, ProblemKind kind, std::initializer_list<View> pieces) {
        Report(row, Severity::Error, kind, pieces);
    }
    void Warn(int row, ProblemKind kind, std::initializer_list<View> pieces) {
        Report(row, Severity::Warning, kind, pieces);
    }

    void SetVersion(Version v);
    void StartChecking();
    void Check(View text);
    void Emit(const Found& f);
    Problem Owned(const Found& f) const;
    void FlushBefore(int row) override;
    void ScanCharacters(View line);
    void CheckRow(int row, View text);
    void StartRecord(int row, const gedcom::Line& line);
    Node Place(int row, const gedcom::Line& line, Frame& parent);
    // value: the line's value without the blanks at its end.
    void CheckValue(int row, const gedcom::Line& line, View value, const Rule& rule);
    void CheckSize(int row, const gedcom::Line& line, View value, const Rule& rule);
    void CheckCharValue(int row, View value);
    void CheckMediaForm(int row, View value);
    void Define(int row, View xref, TagId type) override;
    void Refer(int row, View id, TagId target) override;
    void Target(int row, View id, TagId target, TagId type);
    void PointerError(int row, ProblemKind kind, std::initializer_list<View> pieces);
    void Close(int level);
    void ResolvePointers();
    void CheckEncoding();
    bool CharFitsEncoding(View charValue) const;

    CheckOptions options_;
    const Schema& schema_;
    // The rows each structure requires, by version, as its "seen" bits: a
    // structure that had them all is closed without a look at its rules.
    std::array<std::array<gedcom::SeenBits, gedcom::kNodeCount>, 2> required_{};
    ProblemSink sink_;
    CheckSummary summary_;
    Version version_ = Version::V551;
    std::uint8_t versionMask_ = gedcom::kV551;

    // The rows of the header record, kept until its end tells the version
    // (its GEDC.VERS row), so that they are checked by the right grammar.
    bool versionKnown_ = false;
    std::vector<std::u16string> header_;
    int headerRecords_ = 0;
    bool inGedc_ = false;

    int rows_ = 0;     // rows added
    int checked_ = 0;  // rows checked
    // The problems of the rows since the last level-0 row: a missing row is
    // reported at the row that opened its structure, which ends only there.
    // Their texts follow one another in texts_ (spare_ takes those still held
    // when the others are given out): no allocation a problem.
    std::vector<Found> problems_;
    std::u16string texts_, spare_;
    std::array<Frame, kMaxLevel + 1> frames_{};
    Frame root_{};
    int top_ = -1;  // level of the deepest open row, -1 before the first row

    int column_;  // this check's in ids_
    std::shared_ptr<CheckIds> ids_;
    std::unordered_map<std::uint64_t, Pending> pending_;
    std::vector<Problem> pointerProblems_;  // given out at the end, as before the table was streamed

    bool anyRow_ = false;
    bool sawRecord_ = false;
    bool trailerSeen_ = false;
    bool afterTrailerReported_ = false;
    int charRow_ = 0;
    std::u16string charValue_;
    char16_t allChars_ = 0;  // every character OR-ed: above 0x7F means non-ASCII text
    bool utf7Special_ = false;
    std::vector<Problem> kept_;         // given to no sink: returned by Finish
    std::unique_ptr<Gedcom7Check> v7_;  // a file of version 7.0
};

using Checker = GedcomChecker::Checker;

void Checker::Report(int row, Severity severity, ProblemKind kind, std::initializer_list<View> pieces) {
    const std::size_t at = texts_.size();
    for (View v : pieces) texts_ += v;
    problems_.push_back(
        {row, severity, kind, static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(texts_.size() - at)});
    if (severity == Severity::Error) ++summary_.errors;
    else ++summary_.warnings;
}

Problem Checker::Owned(const Found& f) const {
    return {f.row, f.severity, f.kind, std::u16string(View(texts_).substr(f.at, f.size))};
}

void Checker::Emit(const Found& f) {
    if (sink_) sink_({f.row, f.severity, f.kind, View(texts_).substr(f.at, f.size)});
    else kept_.push_back(Owned(f));
}

// Gives out the problems of the rows before row, in row order (in the order
// they were found within a row).
void Checker::FlushBefore(int row) {
    if (problems_.empty()) return;
    const auto byRow = [](const Found& a, const Found& b) { return a.row < b.row; };
    // Mostly found in row order already: only a missing row comes late.
    if (!std::is_sorted(problems_.begin(), problems_.end(), byRow))
        std::stable_sort(problems_.begin(), problems_.end(), byRow);
    std::size_t n = 0;
    while (n < problems_.size() && problems_[n].row < row) Emit(problems_[n++]);
    if (n == problems_.size()) {
        problems_.clear();
        texts_.clear();
        return;
    }
    problems_.erase(problems_.begin(), problems_.begin() + static_cast<std::ptrdiff_t>(n));
    // The texts of the problems still held move to the front.
    spare_.clear();
    for (Found& f : problems_) {
        const std::size_t at = spare_.size();
        spare_.append(texts_, f.at, f.size);
        f.at = static_cast<std::uint32_t>(at);
    }
    texts_.swap(spare_);
}

void Checker::SetVersion(Version v) {
    version_ = v;
    versionMask_ = gedcom::Mask(version_);
}

// The rows of the header record are kept until the version of its GEDC.VERS
// row is known (or the record ends: 5.5.1), then checked; the rows after it
// are checked as they come.
void Checker::Add(View text) {
    ++rows_;
    if (versionKnown_) {
        Check(text);
        return;
    }
    gedcom::Line line;
    if (gedcom::ReadLine(text, line, nullptr)) {
        if (line.level == 0 && ++headerRecords_ > 1) {
            StartChecking();
            Check(text);
            return;
        }
        if (line.level == 1) {
            inGedc_ = line.tag == u"GEDC";
        } else if (line.level == 2 && inGedc_ && line.tag == u"VERS") {
            header_.emplace_back(text);
            const View vers = TrimRightBlanks(line.value);
            if (gedcom::v7::IsVersion7(vers)) {
                const int enc = options_.encoding;
                v7_ = std::make_unique<Gedcom7Check>(
                    static_cast<CheckHost&>(*this),
                    enc >= 0 && enc < kEncodingEntries && enc != 3 ? kEncodingNames[enc] : View());
            }
            SetVersion(vers == u"5.5" ? Version::V55 : Version::V551);
            StartChecking();
            return;
        }
    }
    header_.emplace_back(text);
}

void Checker::StartChecking() {
    versionKnown_ = true;
    std::vector<std::u16string> rows;
    rows.swap(header_);
    for (const std::u16string& row : rows) Check(row);
}

// Only whether the text is all ASCII (and in UTF-7 whether a character needs
// its escapes) matters: the first character beyond ASCII ends the scanning.
void Checker::ScanCharacters(View line) {
    char16_t acc = 0;
    for (char16_t c : line) acc |= c;
    allChars_ |= acc;
    if (options_.encoding == 2 && !utf7Special_) utf7Special_ = line.find_first_of(u"+\\~") != View::npos;
}

void Checker::Check(View text) {
    ++checked_;
    if (allChars_ < 0x80 && options_.encoding >= 0 && options_.encoding < kEncodingEntries) ScanCharacters(text);
    CheckRow(checked_, text);
}

void Checker::CheckRow(int row, View text) {
    if (v7_) return v7_->Row(row, text);
    gedcom::LineIssues issues;
    gedcom::Line line;
    const bool ok = gedcom::ReadLine(text, line, &issues);
    for (int k = 0; k < issues.count; ++k) {
        const gedcom::LineIssue& is = issues.items[k];
        Report(row, is.warning ? Severity::Warning : Severity::Error, is.kind, {is.text, is.detail, is.tail});
    }
    if (text.size() > kMaxLineLength) {
        std::u16string len;
        AppendInt(len, static_cast<long long>(text.size()));
        Error(row, ProblemKind::LineTooLong, {u"raden är ", len, u" tecken lång; högst 255 är tillåtet"});
    }
    if (!ok) {
        if (!text.empty()) anyRow_ = true;
        return;
    }
    anyRow_ = true;
    if (trailerSeen_ && !afterTrailerReported_) {
        afterTrailerReported_ = true;
        Error(row, ProblemKind::AfterTrailer, {u"rader efter 0 TRLR; TRLR ska vara filens sista rad"});
    }

    if (line.level > top_ + 1) {
        std::u16string from, to;
        AppendInt(from, top_);
        AppendInt(to, line.level);
        if (top_ < 0) Error(row, ProblemKind::LevelJump, {u"första raden ska ha nivå 0, inte ", to});
        else
            Error(row, ProblemKind::LevelJump,
                  {u"nivån ökar från ", from, u" till ", to, u"; högst ett steg är tillåtet"});
        for (int l = top_ + 1; l <= line.level; ++l)
            frames_[static_cast<std::size_t>(l)].Set(Node::Skip, line.tag, row);
        top_ = line.level;
        return;
    }
    Close(line.level);
    // Nothing reported from here on is about a row before this one, but for
    // the file as a whole at its end.
    if (line.level == 0) FlushBefore(row);
    if (line.level == 0) StartRecord(row, line);
    else if (!line.xref.empty())
        Error(row, ProblemKind::XrefNotAllowed, {u"pekar-id:t ", line.xref, u" får bara stå på en post på nivå 0"});
    Frame& parent = line.level == 0 ? root_ : frames_[static_cast<std::size_t>(line.level - 1)];
    Node child = Place(row, line, parent);
    frames_[static_cast<std::size_t>(line.level)].Set(child, line.tag, row);
    top_ = line.level;
}

void Checker::StartRecord(int row, const gedcom::Line& line) {
    if (!sawRecord_) {
        sawRecord_ = true;
        if (line.tag != u"HEAD") Error(row, ProblemKind::MissingHead, {u"filen ska börja med 0 HEAD"});
    }
    if (line.tag == u"TRLR") trailerSeen_ = true;
    if (!line.xref.empty()) Define(row, line.xref, schema_.FindKey(line.key));
}

void Checker::Define(int row, View xref, TagId type) {
    const std::uint64_t key = IdKey(xref);
    const CheckIds::Definition before = ids_->Define(key, column_, static_cast<std::uint32_t>(row), type);
    if (before.row != 0) {
        std::u16string first;
        AppendInt(first, before.row);
        Error(row, ProblemKind::DuplicateXref, {u"pekar-id:t ", xref, u" finns redan på rad ", first});
        return;
    }
    if (pending_.empty()) return;
    const auto it = pending_.find(key);
    if (it == pending_.end()) return;
    for (const auto& [at, target] : it->second.refs) Target(at, xref, target, type);
    pending_.erase(it);
}

// A pointer to a record defined before is checked at once; one to a record
// still to come waits for it.
void Checker::Refer(int row, View id, TagId target) {
    const std::uint64_t key = IdKey(id);
    const CheckIds::Definition d = ids_->Find(key, column_);
    if (d.row != 0) return Target(row, id, target, d.type);
    Pending& p = pending_[key];
    if (p.text.empty()) p.text.assign(id);
    p.refs.emplace_back(row, target);
}

void Checker::Target(int row, View id, TagId target, TagId type) {
    if (target == gedcom::kNoTag || type == target) return;
    const View found = v7_                      ? Gedcom7Check::RecordTag(type)
                       : type == gedcom::kNoTag ? View(u"okänd")
                                                : schema_.TagText(type);
    const View wanted = v7_ ? Gedcom7Check::RecordTag(target) : schema_.TagText(target);
    PointerError(row, ProblemKind::WrongTarget,
                 {u"pekaren ", id, u" leder till en ", found, u"-post; här väntas en ", wanted, u"-post"});
}

// A pointer's problem, found when its record is defined or at the end: given
// out at the end, after the other problems of its row.
void Checker::PointerError(int row, ProblemKind kind, std::initializer_list<View> pieces) {
    Report(row, Severity::Error, kind, pieces);
    pointerProblems_.push_back(Owned(problems_.back()));
    problems_.pop_back();
    texts_.resize(texts_.size() - pointerProblems_.back().text.size());
}

Node Checker::Place(int row, const gedcom::Line& line, Frame& parent) {
    const View tag = line.tag;
    const View value = TrimRightBlanks(line.value);
    if (tag.front() == u'_') {
        Warn(row, ProblemKind::UserTag, {u"egen tagg ", tag, u", inte definierad i GEDCOM-standarden"});
        if (IsPointer(value)) Refer(row, value, gedcom::kNoTag);
        return Node::Free;
    }
    if (parent.node == Node::Free || parent.node == Node::Skip) {
        if (IsPointer(value)) Refer(row, value, gedcom::kNoTag);
        return parent.node;
    }
    const TagId id = schema_.FindKey(line.key);
    if (id == gedcom::kNoTag) {
        Error(row, ProblemKind::UnknownTag, {u"okänd tagg ", tag, u"; GEDCOM-standarden definierar den inte"});
        return Node::Open;
    }
    if (!(schema_.TagVersions(id) & versionMask_)) {
        Error(row, ProblemKind::TagNotInVersion, {u"taggen ", tag, u" finns inte i GEDCOM ", VersionText(version_)});
        return Node::Open;
    }
    if (parent.node == Node::Open) {
        if (IsPointer(value)) Refer(row, value, gedcom::kNoTag);
        return Node::Open;
    }
    const Rule* rule = schema_.Lookup(version_, parent.node, id);
    const View parentTag = line.level == 0 ? View(u"nivå 0") : parent.Tag();
    if (!rule) {
        if (line.level == 0) Error(row, ProblemKind::Misplaced, {tag, u" är ingen post som får stå på nivå 0"});
        else
            Error(row, ProblemKind::Misplaced,
                  {tag, u" är inte tillåten under ", parentTag, u" i GEDCOM ", VersionText(version_)});
        return Node::Open;
    }
    if ((rule->flags & gedcom::kOnce) && parent.seen.test(rule->local))
        Error(row, ProblemKind::Repeated, {tag, u" får bara förekomma en gång under ", parentTag});
    parent.seen.set(rule->local);
    if (rule->flags & gedcom::kOldShape)
        Warn(row, ProblemKind::OldMediaShape,
             {tag, u" under ", parentTag, u" följer 5.5-formen; en medielänk i GEDCOM 5.5.1 har bara FILE och TITL"});
    if (line.level == 0) {
        if ((rule->flags & gedcom::kXref) && line.xref.empty())
            Error(row, ProblemKind::XrefMissing,
                  {u"posten ", tag, u" saknar pekar-id (till exempel 0 @X1@ ", tag, u")"});
        else if (!(rule->flags & gedcom::kXref) && !line.xref.empty())
            Error(row, ProblemKind::XrefNotAllowed, {tag, u" ska inte ha något pekar-id"});
    }
    CheckValue(row, line, value, *rule);
    if (rule->maxSize != 0) CheckSize(row, line, value, *rule);
    // A link by pointer ("1 OBJE @M1@") has no rows of its own below it.
    const bool link = rule->child == Node::ObjeLink55 || rule->child == Node::ObjeLink551;
    if (link && IsPointer(value)) return Node::Leaf;
    return rule->child;
}

void Checker::CheckValue(int row, const gedcom::Line& line, View value, const Rule& rule) {
    const View tag = line.tag;
    // Blanks at the end are gone: a value of blanks is empty.
    const bool empty = value.empty();
    const auto target = [&] { return rule.target == gedcom::kNoTag ? View(u"?") : schema_.TagText(rule.target); };
    // A text that begins with one "@" and no escape ("@#...@") reads as a
    // pointer; GEDCOM writes the "@" of a text "@@".
    if (rule.value != Value::Date && rule.value != Value::Ptr && rule.value != Value::NullOrPtr &&
        text::BeginsWithLoneAt(value) && !(value.size() > 1 && value[1] == u'#'))
        Error(row, ProblemKind::BadValue,
              {tag, u" börjar med \"@\" men är ingen pekare (\"", value, u"\"); en text skriver \"@\" som \"@@\""});
    switch (rule.value) {
        case Value::Any: break;
        case Value::None:
            if (!empty)
                Error(row, ProblemKind::ValueNotAllowed,
                      {tag, u" ska inte ha något värde i GEDCOM ", VersionText(version_), u" (här \"", value, u"\")"});
            break;
        case Value::Text:
            if (empty) Error(row, ProblemKind::ValueMissing, {tag, u" saknar värde"});
            break;
        case Value::YNull:
            if (!empty && value != u"Y")
                Error(row, ProblemKind::BadValue,
                      {tag, u" får bara ha värdet Y eller inget värde (här \"", value, u"\")"});
            break;
        case Value::Date:
            if (empty) Error(row, ProblemKind::ValueMissing, {tag, u" saknar värde"});
            else if (!IsGedcomDateValue(value, DateLetters::Capitals, EraOf(version_ == Version::V551)))
                Error(row, ProblemKind::BadDate,
                      {u"ogiltigt datum \"", value, u"\"; det följer inte GEDCOM:s datumformat"});
            else if (!OneBlankBetweenWords(value).empty())
                Error(row, ProblemKind::BadDate,
                      {u"datumet \"", value,
                       u"\" har flera blanksteg i rad; GEDCOM skiljer datumets ord med ett blanksteg"});
            break;
        case Value::Ptr:
            if (IsPointer(value)) Refer(row, value, rule.target);
            else if (empty) Error(row, ProblemKind::NotAPointer, {tag, u" saknar pekare till en ", target(), u"-post"});
            else
                Error(row, ProblemKind::NotAPointer,
                      {tag, u" ska peka på en ", target(), u"-post (@id@), inte \"", value, u"\""});
            break;
        case Value::TextOrPtr:
            if (IsPointer(value)) Refer(row, value, rule.target);
            break;
        case Value::NullOrPtr:
            if (IsPointer(value)) Refer(row, value, rule.target);
            else if (!empty)
                Error(row, ProblemKind::NotAPointer,
                      {tag, u" ska peka på en ", target(), u"-post (@id@) eller vara tom, inte \"", value, u"\""});
            break;
        case Value::Char: CheckCharValue(row, value); break;
        case Value::Vers:
            if (value != u"5.5" && value != u"5.5.1")
                Error(row, ProblemKind::BadVersion,
                      {u"GEDCOM-versionen \"", value, u"\" stöds inte; 5.5 eller 5.5.1 väntas (filen kontrolleras som ",
                       VersionText(version_), u")"});
            break;
        case Value::GedcForm:
            if (value != u"LINEAGE-LINKED")
                Error(row, ProblemKind::BadGedcForm, {u"GEDC FORM ska vara LINEAGE-LINKED, inte \"", value, u"\""});
            break;
        case Value::MediaForm:
            if (empty) Error(row, ProblemKind::ValueMissing, {tag, u" saknar värde"});
            else CheckMediaForm(row, value);
            break;
    }
}

// The value's length against the standard's bounds; a pointer and an empty
// value are left to the value check.
void Checker::CheckSize(int row, const gedcom::Line& line, View value, const Rule& rule) {
    if (value.empty() || IsPointer(value)) return;
    const std::size_t n = value.size();
    if (n >= rule.minSize && n <= rule.maxSize) return;
    std::u16string length, bound;
    AppendInt(length, static_cast<long long>(n));
    const bool tooLong = n > rule.maxSize;
    AppendInt(bound, tooLong ? rule.maxSize : rule.minSize);
    const View tag = line.tag;
    if (tooLong && rule.sizeWarning)
        Warn(row, ProblemKind::ValueLength,
             {tag, u"-värdet är ", length, u" tecken långt; standarden tillåter högst ", bound,
              IsCodeTag(tag) ? View(u" (en kod lämnas som den är)") : View(u" (en sökväg lämnas som den är)")});
    else
        Error(row, ProblemKind::ValueLength,
              {tag, u"-värdet är ", length, u" tecken långt; ", tooLong ? View(u"högst ") : View(u"minst "), bound,
               u" är tillåtet"});
}

void Checker::CheckCharValue(int row, View value) {
    charRow_ = row;
    charValue_ = value;
    if (value.empty()) {
        Error(row, ProblemKind::BadCharValue, {u"CHAR saknar värde; GEDCOM tillåter ANSEL, UTF-8, UNICODE och ASCII"});
        return;
    }
    if (std::find(std::begin(kCharValues), std::end(kCharValues), value) == std::end(kCharValues)) {
        Error(row, ProblemKind::BadCharValue,
              {u"CHAR-värdet \"", value, u"\" är inte tillåtet; GEDCOM tillåter ANSEL, UTF-8, UNICODE och ASCII"});
        return;
    }
    if (value == u"UTF-8" && version_ == Version::V55)
        Warn(row, ProblemKind::BadCharValue,
             {u"CHAR UTF-8 finns först i GEDCOM 5.5.1; 5.5 tillåter ANSEL, UNICODE och ASCII"});
}

void Checker::CheckMediaForm(int row, View value) {
    const bool v55 = version_ == Version::V55;
    const View* begin = v55 ? std::begin(kMediaForms55) : std::begin(kMediaForms551);
    const View* end = v55 ? std::end(kMediaForms55) : std::end(kMediaForms551);
    for (const View* f = begin; f != end; ++f)
        if (EqualsIgnoreCase(*f, value)) return;
    Warn(row, ProblemKind::MediaFormat,
         {u"mediaformatet \"", value, u"\" finns inte i GEDCOM ", VersionText(version_),
          v55 ? View(u" (bmp, gif, jpeg, ole, pcx, tiff, wav)") : View(u" (bmp, gif, jpg, ole, pcx, tif, wav)")});
}

// Ends the open rows of the given level and deeper, checking that each had
// the rows it requires.
void Checker::Close(int level) {
    const auto& required = required_[static_cast<std::size_t>(version_)];
    for (; top_ >= level; --top_) {
        const Frame& f = frames_[static_cast<std::size_t>(top_)];
        const gedcom::SeenBits& needed = required[static_cast<std::size_t>(f.node)];
        if ((f.seen & needed) == needed) continue;
        for (const Rule* r : schema_.Required(version_, f.node))
            if (!f.seen.test(r->local))
                Error(f.row, ProblemKind::MissingRow,
                      {f.Tag(), u" saknar den obligatoriska raden ", schema_.TagText(r->tag)});
    }
}

std::vector<Problem> Checker::Finish() {
    if (!versionKnown_) StartChecking();
    Close(0);
    const int n = rows_;
    std::size_t pointersAt = 0;  // where the pointers' problems go among problems_
    if (v7_) {
        v7_->Finish(n);
        ResolvePointers();
        pointersAt = problems_.size();
    } else if (!anyRow_) {
        Error(0, ProblemKind::EmptyFile, {u"filen är tom"});
    } else {
        if (!sawRecord_) Error(1, ProblemKind::MissingHead, {u"filen ska börja med 0 HEAD"});
        if (!trailerSeen_) Error(n, ProblemKind::MissingTrailer, {u"0 TRLR saknas sist i filen"});
        ResolvePointers();
        pointersAt = problems_.size();
        CheckEncoding();
    }
    // Those of the rows so far, the pointers' in row order, those of the
    // encoding; then all in row order.
    std::vector<Problem> late;
    late.reserve(problems_.size() + pointerProblems_.size());
    for (std::size_t i = 0; i < pointersAt; ++i) late.push_back(Owned(problems_[i]));
    std::stable_sort(pointerProblems_.begin(), pointerProblems_.end(), ByRow);
    std::move(pointerProblems_.begin(), pointerProblems_.end(), std::back_inserter(late));
    pointerProblems_.clear();
    for (std::size_t i = pointersAt; i < problems_.size(); ++i) late.push_back(Owned(problems_[i]));
    problems_.clear();
    texts_.clear();
    std::stable_sort(late.begin(), late.end(), ByRow);
    if (kept_.empty()) return late;
    // No sink: everything, in row order (the late problems after the others of their row).
    std::move(late.begin(), late.end(), std::back_inserter(kept_));
    std::stable_sort(kept_.begin(), kept_.end(), ByRow);
    return std::move(kept_);
}

void Checker::ResolvePointers() {
    for (const auto& [key, p] : pending_)
        for (const auto& [row, target] : p.refs)
            PointerError(row, ProblemKind::DanglingPointer,
                         {u"pekaren ", p.text, u" leder till en post som inte finns"});
    pending_.clear();
}

// Whether text stored in the checked encoding reads right under the CHAR
// value: ASCII text fits ASCII, ANSEL and UTF-8 alike; anything beyond ASCII
// fits only the CHAR that names its own encoding.
bool Checker::CharFitsEncoding(View charValue) const {
    const bool ascii = allChars_ < 0x80;
    const bool asciiFamily = charValue == u"ASCII" || charValue == u"ANSEL" || charValue == u"UTF-8";
    switch (options_.encoding) {
        case 3:  // UTF-8: a byte-order mark is no ASCII
            return charValue == u"UTF-8" || (asciiFamily && ascii && !options_.byteOrderMark);
        case 4:
        case 6:  // UTF-16
            return charValue == u"UNICODE";
        case 2:  // UTF-7 equals ASCII only while no character needs its escapes
            return asciiFamily && ascii && !utf7Special_;
        case 7:  // ANSEL: its own name, or ASCII text that reads the same in all
            return charValue == u"ANSEL" || (asciiFamily && ascii);
        default:  // ASCII, the ANSI code page ("okänd", "ANSI")
            return asciiFamily && ascii;
    }
}

void Checker::CheckEncoding() {
    const int enc = options_.encoding;
    if (enc < 0 || enc >= kEncodingEntries) return;
    const View encName = kEncodingNames[enc];
    if ((enc == 4 || enc == 6) && !options_.byteOrderMark)
        Warn(1, ProblemKind::NoByteOrderMark, {u"filen är kodad som ", encName, u" utan byte-ordningsmärke"});
    if (charRow_ == 0) return;
    if (std::find(std::begin(kCharValues), std::end(kCharValues), charValue_) == std::end(kCharValues)) return;
    if (CharFitsEncoding(charValue_)) return;
    Error(charRow_, ProblemKind::CharMismatch,
          {u"CHAR anger ", charValue_, u" men filen är kodad som ", encName,
           options_.byteOrderMark && (enc == 3 || enc == 4 || enc == 6) ? View(u" med byte-ordningsmärke") : View()});
}

GedcomChecker::GedcomChecker(const CheckOptions& options, ProblemSink sink, std::shared_ptr<CheckIds> ids, int column)
    : checker_(std::make_unique<Checker>(options, std::move(sink), std::move(ids), column)) {}

GedcomChecker::~GedcomChecker() = default;

void GedcomChecker::AddLine(std::u16string_view line) { checker_->Add(line); }

void GedcomChecker::SetByteOrderMark(bool mark) { checker_->SetByteOrderMark(mark); }

std::vector<Problem> GedcomChecker::Finish() { return checker_->Finish(); }

CheckSummary GedcomChecker::Summary() const { return checker_->Summary(); }

std::vector<Problem> CheckGedcom(const LineSource& lines, const CheckOptions& options) {
    GedcomChecker checker(options);
    const int n = lines.Count();
    for (int i = 0; i < n; ++i) checker.AddLine(lines.Line(i));
    return checker.Finish();
}

CheckSummary Summarize(const std::vector<Problem>& problems) {
    CheckSummary s;
    for (const Problem& p : problems) (p.severity == Severity::Error ? s.errors : s.warnings) += 1;
    return s;
}

void AppendProblemHead(std::string& out, int row, Severity severity) {
    char head[32];
    const auto put = [](char* at, std::string_view piece) { return std::copy(piece.begin(), piece.end(), at); };
    char* end = head;
    if (row > 0) end = put(std::to_chars(put(head, "Rad "), head + 16, row).ptr, ": ");
    else end = put(head, "Filen: ");
    end = put(end, severity == Severity::Error ? "fel: " : "varning: ");
    out.append(head, end);
}

std::u16string ProblemHead(const Problem& problem) {
    std::string head;
    AppendProblemHead(head, problem.row, problem.severity);
    return std::u16string(head.begin(), head.end());
}

std::u16string FormatProblem(const Problem& problem) { return ProblemHead(problem) + problem.text; }

std::u16string FormatSummary(const CheckSummary& summary) {
    std::u16string out;
    AppendInt(out, summary.errors);
    out += u" fel, ";
    AppendInt(out, summary.warnings);
    out += summary.warnings == 1 ? u" varning" : u" varningar";
    return out;
}

std::u16string FormatComparison(const CheckSummary& before, const CheckSummary& after) {
    return FormatSummary(before) + u" -> " + FormatSummary(after);
}

std::string_view KindName(ProblemKind kind) {
    static constexpr std::string_view kNames[kProblemKindCount] = {
        "EmptyFile",       "EmptyLine",      "LeadingBlank",    "BadLevel",        "LevelJump",    "BadDelimiter",
        "BadXref",         "XrefNotAllowed", "XrefMissing",     "DuplicateXref",   "BadTag",       "LineTooLong",
        "UnknownTag",      "UserTag",        "TagNotInVersion", "Misplaced",       "Repeated",     "MissingRow",
        "ValueNotAllowed", "ValueMissing",   "BadValue",        "BadDate",         "NotAPointer",  "DanglingPointer",
        "WrongTarget",     "BadCharValue",   "CharMismatch",    "NoByteOrderMark", "BadVersion",   "BadGedcForm",
        "MediaFormat",     "OldMediaShape",  "MissingHead",     "MissingTrailer",  "AfterTrailer", "ValueLength"};
    return kNames[static_cast<int>(kind)];
}

}  // namespace kvistra
