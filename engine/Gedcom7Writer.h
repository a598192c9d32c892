#pragma once
// GEDCOM 7.0 from strict 5.5.1 records: a stage after StrictFile that takes
// each record as strict mode wrote it and writes it as 7.0 does, record by
// record: the header names 7.0 and declares the extension tags the file
// keeps (SCHMA), CONC rows are joined into their text, only a leading "@" of
// a text is doubled, dates take the 7.0 grammar with their phrases in PHRASE
// rows, media links become multimedia records with URLs and media types, note
// records become shared notes (SNOTE), AFN, RFN and RIN become EXID, ages,
// languages and enumeration values take 7.0's forms, the submission record
// becomes a shared note; what 7.0 has no place for stays in a NOTE. Every
// change goes into the pass's error text and counts as one correction.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "CorrectionPass.h"
#include "LineList.h"
#include "RecordRows.h"
#include "Rules.h"

namespace kvistra {

class Gedcom7Writer final : public RecordSink {
public:
    // out: where the 7.0 rows go; pass: the file pass; extensionTags: the
    // extension tags the file keeps, for the header's SCHMA.
    Gedcom7Writer(LineSink& out, CorrectionPass& pass, std::vector<std::u16string> extensionTags);

    void Clear() override { out_.Clear(); }
    void Hide() override { out_.Hide(); }
    bool Discards() const override { return out_.Discards(); }
    void AppendLine(std::u16string_view line) override;
    void RecordDone() override { Flush(); }
    void TakeRecord(std::vector<std::u16string>& rows, std::size_t count) override;

    // The URI a SCHMA row gives an extension tag whose definition the file
    // does not name: a name that never resolves, so that no reader takes it
    // for a definition.
    static std::u16string TagUri(std::u16string_view tag);
    // A Windows or relative file path as a URL (a URL stays as it is).
    static std::u16string FileUrl(std::u16string_view path);
    // The prefixes of the ids of the records the writer adds.
    static constexpr std::u16string_view kMediaId = u"K7M", kSourceId = u"K7S";

private:
    using Rows = std::vector<std::u16string>;
    using View = std::u16string_view;

    void Flush();
    void Record(Rows& rows);
    void Header(Rows& rows);
    void KeepInHeaderNote(Rows& rows, std::size_t at);
    void Submission(Rows& rows);
    void Row(Rows& rows, std::size_t& i);
    bool Forms7(Rows& rows, std::size_t i, const records::Parsed& p);
    void JoinConc(Rows& rows, std::size_t& i);
    void AtSign(Rows& rows, std::size_t i);
    void Date(Rows& rows, std::size_t i, const records::Parsed& p);
    void MediaLink(Rows& rows, std::size_t i);
    void MediaRecord(Rows& rows);
    void FormUnderFile(Rows& rows);
    void SourceLink(Rows& rows, std::size_t i);
    void Age(Rows& rows, std::size_t i);
    void WithPhrase(Rows& rows, std::size_t i, const records::Parsed& p, Rule rule, View value, View phrase);
    void Lang(Rows& rows, std::size_t i);
    void Exid(Rows& rows, std::size_t i);
    void Enum(Rows& rows, std::size_t i, int set, View tag = {});
    void Filled(Rows& rows, bool added = false);
    void Types(const Rows& rows);
    void TypesBefore(View first);
    std::uint16_t TypeBelow(std::uint16_t parent, std::uint64_t key);
    [[gnu::always_inline]] bool TagTaken(View tag, std::uint64_t key) {
        if (key == 0) return TagTakenOnce(tag);
        TagMemo& m = tagMemo_[(key * 0x9E3779B97F4A7C15u) >> 56];
        if (m.key != key) m = {key, TagTakenOnce(tag)};
        return m.taken;
    }
    static bool TagTakenOnce(View tag);
    void Translation(Rows& rows, std::size_t i);
    void Alias(Rows& rows, std::size_t i);
    void NamePieces(Rows& rows, std::size_t i);
    void Association(Rows& rows, std::size_t i);
    void EventType(Rows& rows, std::size_t i);
    void SexSources(Rows& rows, std::size_t i);
    std::u16string NewId(View prefix);
    std::u16string Id7(View id);
    void Change(Rule rule, View before, View after, std::initializer_list<View> text);

    LineSink& out_;
    CorrectionPass& pass_;
    std::vector<std::u16string> tags_;
    Rows rows_;  // the current record: its first count_ strings
    std::size_t count_ = 0;
    Rows spare_;  // strings of longer records before, for the next rows (kSpare at most)
    static constexpr std::size_t kSpare = 64;
    std::vector<Rows> added_;  // records made from the current one's links
    // What Filled reads of each row once: its 7.0 structure type, its level,
    // whether it is a row with no value that 7.0 wants filled (not CONT or
    // TRLR); erased in step with the rows.
    struct RowFacts {
        std::uint16_t type;
        std::int8_t level;
        bool bare;
    };
    std::vector<RowFacts> facts_;
    // The 7.0 structure types of the rows above, by level (a row's level
    // has at most two digits), the first depth_ of them.
    std::array<std::uint16_t, 100> typeAt_{};
    std::size_t depth_ = 0;
    // Filled found nothing to fill in the record now in rows_ and left its
    // types unread: typeAt_ and depth_ are those before it (TypesBefore).
    bool typesOwed_ = false;
    // Answers looked up once per tag: the 7.0 type of a tag (its TagKey)
    // below a type, and whether 7.0 takes a tag as it is written.
    struct TypeMemo {
        std::uint64_t key = 0;
        std::uint16_t parent = 0xFFFF, type = 0xFFFF;
    };
    struct TagMemo {
        std::uint64_t key = 0;
        bool taken = false;
    };
    std::array<TypeMemo, 256> typeMemo_{};
    std::array<TagMemo, 256> tagMemo_{};
    std::u16string sourceMark_;  // the header's SOUR value (RIN's system)
    std::size_t ids_ = 0;
    // A set of 32-bit hashes in one flat array (open addressing, at most half
    // full): a file keeps hundreds of thousands of ids, and a node a hash
    // would cost an allocation and a cache miss for each. Two ids that share
    // a hash only make a new form go on to the next number.
    class HashMarks {
    public:
        bool Insert(std::size_t hash);  // false: it was there
        bool Contains(std::size_t hash) const;

    private:
        static std::uint32_t Mark(std::size_t hash);
        std::size_t Slot(std::uint32_t mark) const;
        std::vector<std::uint32_t> slots_;  // 0: free
        std::size_t used_ = 0;
    };
    // The ids as written (Id7): a hash of each id written as it stands, and
    // the ids written in another form with the forms they got.
    HashMarks keptIds_;
    std::unordered_map<std::u16string, std::u16string> newIds_;
    std::unordered_set<std::u16string> madeIds_;
    bool header_ = false;  // the current record is the header
};

}  // namespace kvistra
