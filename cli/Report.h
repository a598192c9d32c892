#pragma once
// --report: one JSON document for the run, for programs to read. Written as
// the files are done, so that the changes of a large file never wait in
// memory: per file its name, encodings, version, mode, output, rows in and
// out, every change the correction made (at its own row), the counts per
// rule and with --check the checker's findings before and after. The schema
// is on docs/corrections.md and docs/rattningar.md.

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FileCheck.h"
#include "FileIo.h"
#include "Gedcom_Convert.h"

namespace kvistra::cli {

// The changes of one file's pass, from the rows the engine reports, each
// with the id of the rule the engine names for it: each row whose content
// changed, that was removed, added or moved, or that wrote into the error
// list, is one change; a row whose only change is its shape (the blanks
// between its parts) is none. In strict mode the record rules' changes come
// as their own, and the corrected rows are found among the rows as written
// (Written), as those rules add and move rows after the row rules.
class ChangeLog final : public RowWatcher {
public:
    struct Change {
        std::u16string record;  // the record's cross-reference; empty: none (the header)
        int sourceRow = 0;      // 0: none
        int correctedRow = 0;   // 0: none (a removed row)
        std::string_view rule;
        std::vector<std::string_view> later;  // rules that changed the row after rule
        std::u16string before, after;
        bool hasBefore = true, hasAfter = true;
        std::u16string person, errorText;
    };
    // take: gets each change once its record has ended.
    ChangeLog(std::function<void(const Change&)> take, bool strict) : take_(std::move(take)), strict_(strict) {}
    void Corrected(const RowOutcome& outcome) override;
    void Named(int row, std::u16string_view text) override;
    void Rebuilt(Rule rule, int row, std::u16string_view before, std::u16string_view after,
                 std::u16string_view errorText) override;
    // A row as written into the corrected file, in order.
    void Written(std::u16string_view row);
    // After the pass: the changes still waiting.
    void Finish();
    const std::map<std::string_view, int>& Counts() const { return counts_; }

    // Ids of changes no rule of the engine named: a row that only has a text
    // in the error list (a note about the file), and a row that changed with
    // no rule named (a fault of the program).
    static constexpr std::string_view kNoted = "noted", kUnnamed = "unnamed";

private:
    void Emit();
    void Add(Change change);
    // The rows written for a row or by a record rule: one of them is the
    // row itself (own), the others are added by the rule added.
    void Rows(Change own, std::u16string_view after, std::string_view added, int first, bool moves);

    std::function<void(const Change&)> take_;
    bool strict_;
    std::vector<Change> waiting_;  // the current record's changes
    std::vector<Change> held_;     // rows that wait to be written further on
    std::map<std::string_view, int> counts_;
    std::u16string record_;
    int written_ = 0;  // rows written so far, by the row rules
    int rowsOut_ = 0;  // strict mode: rows written so far
    // Strict mode: the record's rows as the row rules wrote them (source row,
    // text) and the rows written since the last record ended (row, text).
    std::vector<std::pair<int, std::u16string>> recordRows_, out_;
    std::size_t carried_ = 0;  // the first rows of out_ are the record's before
};

// Tells the change log each row as it goes on to out.
class WrittenRowsSink final : public LineSink {
public:
    WrittenRowsSink(LineSink& out, ChangeLog& log) : out_(out), log_(log) {}
    void Clear() override { out_.Clear(); }
    void AppendLine(std::u16string_view line) override {
        log_.Written(line);
        out_.AppendLine(line);
    }
    void Hide() override { out_.Hide(); }
    bool Discards() const override { return out_.Discards(); }

private:
    LineSink& out_;
    ChangeLog& log_;
};

class JsonReport {
public:
    // "-": standard output. version: the program's.
    JsonReport(std::string path, std::string version) : path_(std::move(path)), version_(std::move(version)) {}
    // Opens the report before any file is done; false with a message.
    bool Open(std::string& error);
    // Writes the end and puts the file in place; false with a message.
    bool Close(std::string& error);

    void BeginFile(const std::string& name);
    void Read(int encoding, int rows);
    void Version(int version, bool strict);
    ChangeLog* Watcher() { return log_.get(); }
    // The pass may be made again (strict mode's choice of the save
    // encoding): its changes wait until Written, and Restart drops them
    // when the pass starts afresh.
    void HoldChanges();
    void Restart();
    void Written(const std::string* output, bool dryRun, int encoding, int rows, int corrections);
    void Checked(CheckedRows& source, const CheckSummary& before, CheckedRows& written, const CheckSummary& after);
    void Failed(const std::string& message) { message_ = message; }
    void Skipped(const std::string& name, const std::string& message);
    void EndFile(bool failed);

private:
    void Put(std::string_view text);
    void Flush();
    void Key(std::string_view key);
    void String(std::u16string_view text);
    void String(std::string_view text);
    void Problems(CheckedRows& rows, const CheckSummary& summary);
    void Change(const ChangeLog::Change& c);
    void CloseChanges();
    void NewLog();

    std::string path_, version_;
    ReplacingFile file_;
    std::string buffer_, error_;
    bool anyFile_ = false, inFile_ = false;
    enum { kNoChanges, kChangesOpen, kChangesClosed } changes_ = kNoChanges;
    std::unique_ptr<ChangeLog> log_;
    std::string message_;
    bool strict_ = false;
    bool holding_ = false;
    std::size_t mark_ = 0;  // where the held changes begin in buffer_
    std::string tail_;      // the fields of the file learnt before its changes, written after them
};

}  // namespace kvistra::cli
