#pragma once
// TGedCom_Converts: the correction engine. It repairs a GEDCOM file exported by
// Holger one row at a time (CorrectaRow), cuts date values down to what reads
// as a date (ConvertDate), and runs a whole file through both
// (Convert_Gedcomfile), filling the corrected file, the person-by-person error
// list and the media list.
//
// Where each kind of rule lives: one block each, found by searching for
// "Rule place:". Gedcom_Convert.cpp: header rules, name marks, record rule
// chain, fill-ins, dates, media rules; StrictStructure.cpp: strict
// structure; StrictDate.cpp: strict dates.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CorrectionPass.h"
#include "DateTest.h"
#include "LineList.h"
#include "RowText.h"
#include "Rules.h"

namespace kvistra {

// What the file pass did with one source row, for a report of the changes.
struct RowOutcome {
    int row = 0;                    // the source row, from 1; 0: the rows written at the file's end
    std::u16string_view before;     // the row as read
    std::u16string_view after;      // the rows written for it, CR LF between them; empty: none
    std::u16string_view errorText;  // what it added to the error list's entry
    std::u16string_view person;     // the name of the error list's entry it belongs to
    bool held = false;              // nothing written yet: the row waits to be written further on
    std::span<const Rule> rules;    // the rules that changed the row itself, in the order they took it
    Rule added = Rule::Count;       // the rule that wrote rows beside it (Count: none)
};

// Follows the file pass row by row (TGedCom_Converts::WatchRows).
class RowWatcher {
public:
    virtual ~RowWatcher() = default;
    virtual void Corrected(const RowOutcome& outcome) = 0;
    // Text added to the error list's entry for an earlier row: a removed
    // row's text names the rows that went with it once they have all come.
    virtual void Named(int row, std::u16string_view text) = 0;
    // Strict mode's record rules changed rows after the row rules: before is
    // the row as the row rules wrote it (empty: an added row), after the rows
    // written for it, CR LF between them (empty: removed). row: the source
    // row when the change is about the row the pass is at; 0: a row of the
    // record that has just ended, or of the file's end.
    virtual void Rebuilt(Rule rule, int row, std::u16string_view before, std::u16string_view after,
                         std::u16string_view errorText) {
        (void)rule, (void)row, (void)before, (void)after, (void)errorText;
    }
};

class TGedCom_Converts final : public CorrectionPass {
public:
    // exeName: the running program's own file name, written into the header's
    // source row. locale: ICU locale of the date test; empty means the user's.
    explicit TGedCom_Converts(std::u16string exeName = u"kvistra", const std::string& locale = {});
    ~TGedCom_Converts();
    TGedCom_Converts(const TGedCom_Converts&) = delete;
    TGedCom_Converts& operator=(const TGedCom_Converts&) = delete;

    // Corrects one raw row. Empty result: the row is dropped. A result holding
    // CR LF stands for several rows. Either list may be null.
    std::u16string CorrectaRow(std::u16string_view aInPutText, LineSink* aCorrectedLines = nullptr,
                               LineSink* aMediaFiles = nullptr);

    // The date rule: aDate is the rebuilt row, aResult the working value (in
    // and out).
    void ConvertDate(std::u16string_view aDate, std::u16string& aResult);

    // One pass over a file; returns the number of corrections.
    int Convert_Gedcomfile(const LineSource& aGedcomfile, LineSink& aCorrectedFile, LineSink& aCorrectedLines,
                           LineSink& aMediaFiles, ProgressIndicator& aProgressBar1, std::u16string_view aSaveFileType);

    // The FileVer property: FFileVer, which governs the version rules.
    std::u16string_view FileVer() const override { return FFileVer; }
    void SetFileVer(std::u16string_view v) override;

    const DateTest& Dates() const override { return *dates_; }

    // Strict GEDCOM (off by default): corrections beyond the default rules
    // that bring the file within the standard without losing a word (dates
    // into the date grammar, rows into the places the standard gives them,
    // the rows a file must have). The save side reads it too.
    void SetStrict(bool on);
    bool Strict() const { return strict_; }

    // GEDCOM 7.0 (off by default; implies strict mode): the strict 5.5.1
    // records are written as GEDCOM 7.0 (Gedcom7Writer). The header's SCHMA
    // names the file's extension tags: the pass reads them from the source
    // before it starts (the source's rows are read twice), unless they were
    // given (SetExtensionTags).
    void SetGedcom7(bool on);
    bool Gedcom7() const override { return gedcom7_; }
    // The extension tags of the rows that the pass keeps (every one but
    // Holger's own), sorted.
    static std::vector<std::u16string> KeptExtensionTags(const LineSource& rows);
    // Of a row's tag as written: the extension tag it is one of those as
    // (another program's "WAND" as "_WAND"), or empty.
    static std::u16string KeptExtensionTag(std::u16string_view written);
    // The source is a GEDCOM 7.0 file (its header names 7.0), written as 7.0
    // again (with SetGedcom7): the pass corrects it as 5.5.1 but leaves what
    // 7.0 writes its own way, so that a 7.0 file this program wrote comes
    // out the same: the header's source mark (the file got it when it was
    // written), dates in 7.0's grammar, file URLs, "@" in texts, and events
    // without "Y" (Holger's event rules).
    void SetGedcom7Source(bool on);
    bool Gedcom7Source() const override { return gedcom7Source_; }
    bool WantsRows() const override { return watcher_ != nullptr; }
    // KeptExtensionTags of the source, found beforehand by a read of its own
    // (a file read as the pass goes is read once), for the next pass.
    void SetExtensionTags(std::vector<std::u16string> tags) { extensionTags_ = std::move(tags); }

    // A text about the file as a whole (the encoding it is saved in, a 7.0
    // file taken as 7.0) that the next pass puts first in the error list and
    // counts as one correction; rule: what the change report names it.
    void SetFileNote(std::u16string_view text, Rule rule = Rule::SaveEncoding) {
        fileNote_.assign(text);
        fileNoteRule_ = rule;
    }

    // The header's CHAR value as the source wrote it (the pass writes the
    // save encoding there).
    std::u16string_view SourceChar() const override { return charSource_; }
    // The save encoding's name, which the pass writes into the CHAR row.
    std::u16string_view SaveType() const override { return FfileSaveType; }
    // Strict mode's changes (StrictFile), as CorrectionPass tells.
    void AddChange(Rule rule, std::u16string_view before, std::u16string_view after,
                   std::initializer_list<std::u16string_view> text, bool thisRow) override;
    void ReportChange(Rule rule, std::u16string_view before, std::u16string_view after) override;

    // The row before a person's name as the source wrote it: the NOTE strict
    // mode writes under a NAME row whose marks went.
    static constexpr std::u16string_view kSourceNameNote = u"2 NOTE Namnet i k\u00e4llan: ";

    // The next passes tell watcher what they do with each row (null: nobody).
    void WatchRows(RowWatcher* watcher) { watcher_ = watcher; }

    // The engine's state as the rules left it, for the test tool and tests
    // (only the engine changes it). FFileVer is set through SetFileVer.
    int CorrectCount() const { return FCorrectCount; }
    bool SOURdone() const { return FSOURdone; }
    int LastNameNumber() const { return FLastNameNumber; }
    int RowCount() const { return FRowCount; }
    // The change texts not yet written to the error list (FErrorCode); taken
    // out, they are no one's (the next NAME row closes no entry for them).
    std::u16string_view ErrorCode() const { return FErrorCode; }
    std::u16string TakeErrorCode() { return std::exchange(FErrorCode, {}); }
    std::u16string_view CMD_1() const { return FCMD_1; }  // the context tags of the level-1, 2 and 3 rows
    std::u16string_view CMD_2() const { return FCMD_2; }
    std::u16string_view CMD_3() const { return FCMD_3; }
    std::u16string_view AddFormCMD() const { return FAddFormCMD; }
    bool LastNameSave() const { return FLastNameSave; }
    std::u16string_view LastName() const { return FLastName; }
    std::u16string_view LastPost() const { return FLastPost; }
    // The rows a media link's FILE row released (FAddRow), which go after
    // the row's own result; taking them clears them, as the pass does.
    std::u16string_view AddRow() const { return FAddRow; }
    std::u16string TakeAddRow() { return std::exchange(FAddRow, {}); }
    // The save encoding's name for rows corrected one at a time (a pass sets
    // it from its argument).
    void SetSaveType(std::u16string_view name) { FfileSaveType.assign(name); }

    // A row split into level, tag and value (defined in the .cpp).
    struct Row;

private:
    // The first four characters of a row's tag, held in place, and packed
    // (PackTag) when there are four: the tag's key then.
    class ContextTag {
    public:
        void Set(std::u16string_view tag);
        operator std::u16string_view() const { return {text_, size_}; }
        std::uint64_t Key() const { return key_; }

    private:
        char16_t text_[4] = {};
        std::size_t size_ = 0;
        std::uint64_t key_ = 0;
    };

    // The state the rules read and write.
    std::u16string FFileVer;
    int FCorrectCount = 0;
    bool FSOURdone = false;
    int FLastNameNumber = 0;
    int FRowCount = 0;
    std::u16string FAddRow;
    std::u16string FErrorCode;
    ContextTag FCMD_1;
    std::u16string FAddFormCMD;  // the held link-structure FORM row and the rows below it, CR LF joined
    ContextTag FCMD_2;
    ContextTag FCMD_3;
    std::u16string FfileSaveType;
    bool FLastNameSave = false;
    std::u16string FLastName;
    std::u16string FLastPost;

    // Strict mode's record rules (StrictFile): a change whose error text
    // begins at textFrom in FErrorCode; row as RowWatcher::Rebuilt has it.
    void Rebuilt(Rule rule, int row, std::u16string_view before, std::u16string_view after, std::size_t textFrom);
    // The row rules: a rule changed the current row; wrote rows beside it.
    void Took(Rule rule) { rowRules_.Add(rule); }
    // The rules of the rule chain that the mode runs (chainRules_).
    void ChooseChainRules();
    void Added(Rule rule) { added_ = rule; }
    std::u16string_view CorrectRow(std::u16string_view in, LineSink* errors, LineSink* media,
                                   const RowParts* parts = nullptr);
    bool ApplyRowRule(std::u16string_view pattern, std::u16string_view replacement, bool removal, int lengthLimit,
                      std::u16string_view piece = {});
    bool ApplyTagRule(std::u16string_view pattern, std::u16string_view replacement, bool wholeRow,
                      std::u16string_view piece, std::size_t tagAt = 0);
    bool ApplyValueRule(std::u16string_view pattern, std::u16string_view replacement, std::u16string_view piece);
    bool ApplyRowStartRule(std::u16string_view pattern, std::u16string_view replacement,
                           std::u16string_view piece = {});
    void AddPiece(std::u16string_view a, std::u16string_view b = {}, std::u16string_view c = {},
                  std::u16string_view d = {}, std::u16string_view e = {});
    void WriteEntry(LineSink* errors);
    void NameStage(LineSink* errors, std::u16string_view source, bool personName);
    void RemoveMark(char16_t mark, std::u16string_view piece);
    void VersionRow(const Row& parts);
    bool CharRow(std::u16string_view in, const Row& parts);
    void HeaderStage(const Row& parts);
    void FormFixups(const Row& parts);
    bool RuleChain(const Row& parts, std::uint32_t rules);  // rules: the chain's rules to try, as bits
    void FillIns(const Row& parts);
    void MediaRemovals55(const Row& parts);
    void MediaStage551(const Row& parts);
    void MoveDown(std::u16string_view row, bool formRow, std::u16string& out);
    void ReleaseHeld();
    void FlushHeld();
    void Hold();
    std::u16string_view KeepSpaces(std::u16string_view in, const Row& p, std::u16string_view result);
    std::u16string_view CorrectBelowDrop(std::u16string_view in, LineSink* errors, const RowParts* parts);
    void EndDrop();
    void StrictDateRow();
    void Watch(int row, std::u16string_view before, std::u16string_view after, bool held);

    bool strict_ = false;
    bool gedcom7_ = false;
    bool source70_ = false;                                     // SetGedcom7Source
    bool gedcom7Source_ = false;                                // and SetGedcom7
    std::optional<std::vector<std::u16string>> extensionTags_;  // SetExtensionTags
    std::uint32_t chainRules_ = ~std::uint32_t{0};              // the chain's rules the mode applies, as bits
    std::u16string fileNote_;
    Rule fileNoteRule_ = Rule::SaveEncoding;  // the rule the change report names for it
    RowWatcher* watcher_ = nullptr;
    std::size_t reportedUpTo_ = 0;  // the error list's text the watcher has been told of
    int dropRow_ = 0;               // the row of the dropped row whose rows are coming
    std::u16string watched_;        // scratch: the rows written for a row
    RuleList rowRules_;             // the rules that changed the current row
    Rule added_ = Rule::Count;      // the rule that wrote rows beside it
    std::size_t rebuiltFrom_ = std::u16string::npos, rebuiltTo_ = 0;  // strict record text told already

    // The thresholds of FFileVer, worked out once when it changes.
    struct VersionRules {
        bool header = false, record = false, is55 = false, is551 = false, from551 = false;
    } ver_;

    std::u16string exeName_;
    std::shared_ptr<const DateTest> dates_;  // shared by every engine of the locale

    // Link-structure state of the media rules (FAddFormCMD holds the rows).
    bool inLink_ = false;          // inside a "1 OBJE" structure
    bool linkFileSeen_ = false;    // its level-2 FILE row has come
    bool holding_ = false;         // rows below the held FORM row are held too
    bool relevelling_ = false;     // a FORM row after its FILE row moves one level down, with its rows
    bool prevLevel2File_ = false;  // the level-2 row before the current one was the FILE row
    std::u16string flushed_;       // held rows written when their structure ends
    std::size_t tagAt_ = 0;        // where the tag stands in the rebuilt row

    // The row after the current one, as the pass sees it (none for a single row).
    int nextDepth_ = -1;        // its level; deeper than the current row: it has rows below it
    bool nextConc_ = false;     // a CONC row: the current row keeps the blanks at its end
    bool hasChildren_ = false;  // the current row has rows below it
    // The header record, its "1 GEDC" row, and its own submitter link.
    bool inHead_ = true, underGedc_ = false, headerSubm_ = false;
    int objeDepth_ = -1;         // level of the media link or record whose rows come; -1: none
    bool inIndi_ = false;        // the current record is a person
    std::u16string nameNote_;    // strict mode: the NOTE row that keeps a name as the source wrote it
    std::u16string charSource_;  // the header's CHAR value as the source wrote it
    // A dropped row takes the rows below it along.
    bool held_ = false;            // the current row is held for a FILE row, not dropped
    bool rowDropped_ = false;      // the current row's own result is empty
    bool inDrop_ = false;          // correcting a row below a dropped row
    std::size_t dropTextAt_ = 0;   // where the current row's removal text can name rows
    std::size_t dropNamedAt_ = 0;  // the same for the dropped row whose rows are coming
    int dropDepth_ = -1;           // level of that row; -1: none
    int dropChildren_ = 0;         // rows that went with it

    // Per-row scratch buffers, reused so that the hot loop does not allocate.
    RowText row_;  // the row the stages correct, with the bits of its characters
    std::u16string work_, tmp_, rep_, out_, keep_;
};

}  // namespace kvistra
