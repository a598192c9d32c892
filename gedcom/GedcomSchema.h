#pragma once
// The lineage-linked grammar of GEDCOM 5.5 and 5.5.1 as data: the standard's
// tags, and for each structure the rows allowed below it, with their values,
// how often they may come and which version knows them.

#include <array>
#include <bitset>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kvistra::gedcom {

// The structures of the grammar. Open: a structure whose children are not
// checked for their place (known tags pass). Free: below an underscore tag,
// where anything goes. Skip: below a row whose level jumped.
enum class Node : std::uint8_t {
    Root,
    Head,
    HeadSour,
    Corp,
    HeadSourData,
    HeadDate,
    Gedc,
    Char,
    HeadPlac,
    TextCont,
    Addr,
    Blob,
    Indi,
    IndiEvent,
    AdopEvent,
    AdopFamc,
    FamEvent,
    Spouse,
    Attr,
    Plac,
    Map,
    Name,
    NameVar,
    IndiFamc,
    IndiFams,
    Asso,
    Chan,
    ChanDate,
    NoteStruct,
    NoteRec,
    SourCit,
    SourCitEven,
    SourCitData,
    ObjeLink55,
    ObjeLink551,
    File551,
    Form551,
    ObjeRec55,
    ObjeRec551,
    FileRec551,
    Fam,
    SourRec,
    SourRecData,
    SourRecDataEven,
    RepoCit,
    Caln,
    RepoRec,
    SubmRec,
    SubnRec,
    Refn,
    Lds,
    LdsStat,
    Leaf,
    Open,
    Free,
    Skip,
    Count
};
constexpr int kNodeCount = static_cast<int>(Node::Count);

// What the value of a row may be.
enum class Value : std::uint8_t {
    Any,        // anything, also nothing
    None,       // nothing
    Text,       // something
    YNull,      // "Y" or nothing
    Date,       // a date value
    Ptr,        // a pointer to a record
    TextOrPtr,  // a pointer, or text
    NullOrPtr,  // a pointer, or nothing
    Char,       // a character-set name
    Vers,       // a GEDCOM version
    GedcForm,   // LINEAGE-LINKED
    MediaForm,  // a multimedia format
};

// Version masks.
constexpr std::uint8_t kV55 = 1, kV551 = 2, kVAll = 3;
enum class Version : std::uint8_t { V55 = 0, V551 = 1 };
constexpr std::uint8_t Mask(Version v) { return v == Version::V55 ? kV55 : kV551; }

// Row flags.
constexpr std::uint8_t kRequired = 1;  // must come at least once
constexpr std::uint8_t kOnce = 2;      // may come at most once
constexpr std::uint8_t kXref = 4;      // a record that carries a pointer id
constexpr std::uint8_t kOldShape = 8;  // allowed, but the older shape (warning)

using TagId = std::uint16_t;
constexpr TagId kNoTag = 0xFFFF;

struct Rule {
    TagId tag;
    Node parent;
    Node child;
    Value value;
    TagId target;  // record tag a pointer must name, or kNoTag
    std::uint8_t versions;
    std::uint8_t flags;
    std::uint8_t local;  // index among the rules of the parent, for "seen" bits
    // The length the standard gives the value, in characters ({Size=min:max});
    // 0 for no bound. sizeWarning: too long is only a warning (a file path,
    // which cannot be shortened without breaking the link, or a code, which
    // cut becomes another).
    std::uint8_t minSize = 0, maxSize = 0;
    bool sizeWarning = false;
};

constexpr int kMaxRulesPerNode = 128;
using SeenBits = std::bitset<kMaxRulesPerNode>;

class Schema {
public:
    static const Schema& Get();

    // The id of a standard tag, or kNoTag; by the tag's packed key (TagKey) too.
    TagId Find(std::u16string_view tag) const;
    TagId FindKey(std::uint64_t key) const;
    TagId TagCount() const { return static_cast<TagId>(tags_.size()); }
    std::u16string_view TagText(TagId id) const { return tags_[id].text; }
    // The versions that define the tag.
    std::uint8_t TagVersions(TagId id) const { return tags_[id].versions; }

    // The rule for a tag below a structure in a version, or nullptr.
    const Rule* Lookup(Version v, Node parent, TagId tag) const {
        int i = lookup_[static_cast<int>(v)][static_cast<std::size_t>(parent) * tags_.size() + tag];
        return i < 0 ? nullptr : &rules_[static_cast<std::size_t>(i)];
    }
    // The longest value the standard gives the tag below a structure
    // ({Size=min:max}): the structure's own size for the tag, else the tag's
    // own (Node::Count: the tag's own); 0: none given. It holds where the tag
    // stands by the grammar or not.
    std::uint8_t MaxSize(TagId tag, Node parent) const;
    // The rules of a structure that are required in a version.
    const std::vector<const Rule*>& Required(Version v, Node parent) const {
        return required_[static_cast<int>(v)][static_cast<std::size_t>(parent)];
    }

    // Well-known tags, for the checker's own tests.
    TagId head, trlr, gedc, vers, chr, subm, indi, fam, note, obje, sour, repo, subn;

private:
    Schema();
    struct Tag {
        std::u16string_view text;
        std::uint64_t key;
        std::uint8_t versions;
    };
    void AddRule(Node parent, std::u16string_view tag, Node child, Value value, std::u16string_view target,
                 std::uint8_t versions, std::uint8_t flags);
    void Build();
    void SetSizes();
    std::size_t Home(std::uint64_t key) const;

    std::vector<Tag> tags_;                               // in id order
    std::vector<std::pair<std::uint64_t, TagId>> byKey_;  // by TagKey; key 0: free
    std::vector<Rule> rules_;
    std::array<std::vector<int>, 2> lookup_;
    std::array<std::array<std::vector<const Rule*>, kNodeCount>, 2> required_;
    std::array<int, kNodeCount> ruleCount_{};
    std::vector<std::uint8_t> sizes_;  // by structure (Node::Count: none) and tag: a place in the size table, from 1
};

}  // namespace kvistra::gedcom
