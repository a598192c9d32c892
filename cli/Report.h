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

// The changes of one file's pass, from the rows the engine reports: each
// row whose content changed, that was removed, added or moved, or that wrote
// into the error list, is one change; a row whose only change is its shape
// (the blanks between its parts) is none.
class ChangeLog final : public RowWatcher {
public:
    struct Change {
        std::u16string record;  // the record's cross-reference; empty: none (the header)
        int sourceRow = 0;      // 0: none
        int correctedRow = 0;   // 0: none (a removed row)
        std::string_view rule;
        std::u16string before, after;
        bool hasBefore = true, hasAfter = true;
        std::u16string person, errorText;
    };
    // take: gets each change once its record has ended.
    explicit ChangeLog(std::function<void(const Change&)> take) : take_(std::move(take)) {}
    void Corrected(const RowOutcome& outcome) override;
    void Named(int row, std::u16string_view text) override;
    // After the pass: the changes still waiting.
    void Finish();
    const std::map<std::string_view, int>& Counts() const { return counts_; }

private:
    void Emit();
    void Add(Change change);

    std::function<void(const Change&)> take_;
    std::vector<Change> waiting_;  // the current record's changes
    std::vector<Change> held_;     // rows that wait to be written further on
    std::map<std::string_view, int> counts_;
    std::u16string record_;
    int written_ = 0;  // rows written so far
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
    RowWatcher* Watcher() { return log_.get(); }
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

    std::string path_, version_;
    ReplacingFile file_;
    std::string buffer_, error_;
    bool anyFile_ = false, inFile_ = false;
    enum { kNoChanges, kChangesOpen, kChangesClosed } changes_ = kNoChanges;
    std::unique_ptr<ChangeLog> log_;
    std::string message_;
    std::string tail_;  // the fields of the file learnt before its changes, written after them
};

}  // namespace kvistra::cli
