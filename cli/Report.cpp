#include "Report.h"

#include <algorithm>

#include "Console.h"
#include "GedcomLine.h"
#include "Options.h"
#include "TextFile.h"
#include "CorrectChain.h"

namespace kvistra::cli {

namespace {

using View = std::u16string_view;

constexpr std::size_t kFlushBytes = std::size_t{1} << 16;

View TrimBlanks(View s) {
    while (!s.empty() && (s.front() == u' ' || s.front() == u'\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == u' ' || s.back() == u'\t')) s.remove_suffix(1);
    return s;
}

// The row as another: by the parts the GEDCOM row reader finds in both;
// false when only the row's shape changed.
bool ContentChanged(View before, View after) {
    gedcom::Line a, b;
    if (!gedcom::ReadLine(before, a, nullptr) || !gedcom::ReadLine(after, b, nullptr))
        return TrimBlanks(before) != TrimBlanks(after);
    return a.tag != b.tag || a.level != b.level || a.xref != b.xref || TrimBlanks(a.value) != TrimBlanks(b.value);
}

// The same row in another place: its tag and value (a moved row may change level).
bool SameRow(View a, View b) {
    gedcom::Line x, y;
    if (!gedcom::ReadLine(a, x, nullptr) || !gedcom::ReadLine(b, y, nullptr)) return false;
    return x.tag == y.tag && TrimBlanks(x.value) == TrimBlanks(y.value);
}

// Which of the rows written for a row is the row itself (the others are
// added): the first of its level and tag, else the first of its tag, else
// the first; rows.size() when none is left.
std::size_t OwnRow(View before, const std::vector<View>& rows, const std::vector<bool>& used) {
    gedcom::Line row;
    const bool read = gedcom::ReadLine(before, row, nullptr);
    std::size_t sameTag = rows.size(), first = rows.size();
    for (std::size_t k = 0; k < rows.size(); ++k) {
        if (used[k]) continue;
        if (first == rows.size()) first = k;
        gedcom::Line other;
        if (!read || !gedcom::ReadLine(rows[k], other, nullptr) || other.tag != row.tag) continue;
        if (other.level == row.level) return k;
        if (sameTag == rows.size()) sameTag = k;
    }
    return sameTag != rows.size() ? sameTag : first;
}

void SplitRows(View text, std::vector<View>& rows) {
    rows.clear();
    if (text.empty()) return;
    for (std::size_t at = 0;;) {
        const std::size_t end = text.find(u"\r\n", at);
        rows.push_back(text.substr(at, end == View::npos ? View::npos : end - at));
        if (end == View::npos) return;
        at = end + 2;
    }
}

}  // namespace

// ---------------------------------------------------------------- changes

void ChangeLog::Corrected(const RowOutcome& o) {
    if (o.row > 0) {
        gedcom::Line line;
        if (gedcom::ReadLine(o.before, line, nullptr) && line.level == 0) {
            Emit();
            record_.assign(line.xref);
        }
    }
    std::vector<View> rows;
    SplitRows(o.after, rows);
    const int first = written_ + 1;
    written_ += static_cast<int>(rows.size());
    if (strict_)
        for (const View r : rows) recordRows_.emplace_back(o.row, r);
    Change own;
    own.record = record_;
    own.sourceRow = o.row;
    own.before.assign(o.before);
    own.person.assign(o.person);
    own.errorText.assign(o.errorText);
    own.hasBefore = o.row > 0;
    own.hasAfter = false;
    if (!o.rules.empty()) {
        own.rule = RuleId(o.rules.front());
        for (const Rule r : o.rules.subspan(1)) own.later.push_back(RuleId(r));
    }
    if (o.held) {
        if (own.rule.empty()) own.rule = RuleId(Rule::MediaFormMove);
        held_.push_back(std::move(own));
        return;
    }
    const std::string_view added = o.added != Rule::Count ? RuleId(o.added) : own.rule;
    Rows(std::move(own), o.after, added, first, true);
}

void ChangeLog::Rows(Change own, View after, std::string_view added, int first, bool moves) {
    std::vector<View> rows;
    SplitRows(after, rows);
    std::vector<bool> used(rows.size(), false);
    // Rows held before and written now: moved.
    std::size_t moved = SIZE_MAX;  // the first, in waiting_
    for (std::size_t k = 0; moves && k < rows.size(); ++k) {
        const auto it = std::find_if(held_.begin(), held_.end(),
                                     [&](const Change& c) { return SameRow(c.before, rows[k]); });
        if (it == held_.end()) continue;
        Change move = std::move(*it);
        held_.erase(it);
        move.after.assign(rows[k]);
        move.correctedRow = first + static_cast<int>(k);
        move.hasAfter = true;
        Add(std::move(move));
        if (moved == SIZE_MAX) moved = waiting_.size() - 1;
        used[k] = true;
    }
    // What the added rows share with the row (own is given away below).
    const std::u16string record = own.record, person = own.person, text = own.hasBefore ? u"" : own.errorText;
    const int sourceRow = own.sourceRow;
    const bool ownRow = own.hasBefore;
    const std::size_t k = own.hasBefore ? OwnRow(own.before, rows, used) : rows.size();
    if (own.hasBefore && k == rows.size()) {
        // The row was removed.
        if (own.rule.empty()) own.rule = kUnnamed;
        Add(std::move(own));
    } else if (k < rows.size()) {
        used[k] = true;
        own.after.assign(rows[k]);
        own.hasAfter = true;
        own.correctedRow = first + static_cast<int>(k);
        if (own.rule.empty()) {
            if (ContentChanged(own.before, own.after)) own.rule = kUnnamed;
            // A row that only let the rows held before it out: its text is about them.
            else if (moved != SIZE_MAX) waiting_[moved].errorText.append(own.errorText);
            else if (!own.errorText.empty()) own.rule = kNoted;
        }
        if (!own.rule.empty()) Add(std::move(own));
    }
    bool textGiven = false;
    for (std::size_t j = 0; j < rows.size(); ++j) {
        if (used[j]) continue;
        Change add;
        add.record = record;
        add.sourceRow = sourceRow;
        add.correctedRow = first + static_cast<int>(j);
        add.rule = added.empty() ? kUnnamed : added;
        add.hasBefore = false;
        add.after.assign(rows[j]);
        add.person = person;
        // Rows with no row of their own (added at the file's end, or by a
        // record rule) carry the text with the first of them.
        if (!ownRow && !textGiven) add.errorText = text;
        textGiven = true;
        Add(std::move(add));
    }
    // A text with no row of its own left: with the rows it let out, else a note.
    if (ownRow || textGiven || text.empty()) return;
    if (moved != SIZE_MAX) {
        waiting_[moved].errorText.append(text);
        return;
    }
    Change note;
    note.record = record;
    note.sourceRow = sourceRow;
    note.rule = added.empty() ? kNoted : added;
    note.hasBefore = note.hasAfter = false;
    note.person = person;
    note.errorText = text;
    Add(std::move(note));
}

void ChangeLog::Rebuilt(Rule rule, int row, View before, View after, View errorText) {
    Change own;
    own.record = record_;
    own.rule = RuleId(rule);
    own.errorText.assign(errorText);
    own.hasBefore = !before.empty();
    own.hasAfter = false;
    own.before.assign(before);
    own.sourceRow = row;
    // The source row of a record's row: the first row the row rules wrote as before.
    if (row == 0 && own.hasBefore) {
        const auto it = std::find_if(recordRows_.begin(), recordRows_.end(),
                                     [&](const auto& r) { return r.first > 0 && View(r.second) == before; });
        if (it != recordRows_.end()) {
            own.sourceRow = it->first;
            it->first = -it->first;  // taken
        }
    }
    Rows(std::move(own), after, RuleId(rule), 0, false);
}

void ChangeLog::Written(View row) {
    if (strict_) out_.emplace_back(++rowsOut_, row);
}

void ChangeLog::Named(int row, std::u16string_view text) {
    for (auto it = waiting_.rbegin(); it != waiting_.rend(); ++it)
        if (it->sourceRow == row && it->hasBefore) {
            it->errorText.append(text);
            return;
        }
}

void ChangeLog::Add(Change change) { waiting_.push_back(std::move(change)); }

void ChangeLog::Emit() {
    std::stable_sort(waiting_.begin(), waiting_.end(), [](const Change& a, const Change& b) {
        return (a.sourceRow == 0 ? INT32_MAX : a.sourceRow) < (b.sourceRow == 0 ? INT32_MAX : b.sourceRow);
    });
    // Strict mode: the corrected rows are where the rows were written, since
    // the record before ended (a level-0 row may add rows to the record before
    // it: those are looked for last).
    if (strict_)
        for (Change& c : waiting_) {
            c.correctedRow = 0;
            if (!c.hasAfter) continue;
            const auto same = [&](const auto& r) { return r.first > 0 && r.second == c.after; };
            const auto mid = out_.begin() + static_cast<std::ptrdiff_t>(carried_);
            auto it = std::find_if(mid, out_.end(), same);
            if (it == out_.end() && (it = std::find_if(out_.begin(), mid, same)) == mid) continue;
            c.correctedRow = it->first;
            it->first = -it->first;  // taken
        }
    for (const Change& c : waiting_) {
        ++counts_[c.rule];
        for (const std::string_view r : c.later) ++counts_[r];
        take_(c);
    }
    waiting_.clear();
    recordRows_.clear();
    // The rows of this record no change took wait for the next one.
    out_.erase(out_.begin(), out_.begin() + static_cast<std::ptrdiff_t>(carried_));
    std::erase_if(out_, [](const auto& r) { return r.first < 0; });
    carried_ = out_.size();
}

void ChangeLog::Finish() {
    // A held row is always written; one that was not is reported as removed.
    for (Change& c : held_) {
        c.hasAfter = false;
        Add(std::move(c));
    }
    held_.clear();
    Emit();
}

// ---------------------------------------------------------------- report

bool JsonReport::Open(std::string& error) {
    if (path_ != kStdinName && !file_.Open(path_, error)) return false;
    Put("{\"program\": \"kvistra-cli\", \"version\": ");
    String(std::string_view(version_));
    Put(", \"files\": [");
    return true;
}

bool JsonReport::Close(std::string& error) {
    Put("\n]}\n");
    Flush();
    if (path_ == kStdinName) {
        cli::Flush(stdout);
        return true;
    }
    if (!error_.empty()) {
        error = error_;
        return false;
    }
    return file_.Commit(error);
}

void JsonReport::Put(std::string_view text) {
    buffer_.append(text);
    if (buffer_.size() >= kFlushBytes && !holding_) Flush();
}

void JsonReport::Flush() {
    if (path_ == kStdinName) Print(stdout, buffer_);
    else if (error_.empty()) file_.Write(buffer_, error_);
    buffer_.clear();
}

void JsonReport::Key(std::string_view key) {
    Put(", \"");
    Put(key);
    Put("\": ");
}

void JsonReport::String(std::string_view text) {
    Put("\"");
    for (const char c : text) {
        switch (c) {
            case '"': Put("\\\""); break;
            case '\\': Put("\\\\"); break;
            case '\n': Put("\\n"); break;
            case '\r': Put("\\r"); break;
            case '\t': Put("\\t"); break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    static const char hex[] = "0123456789abcdef";
                    const char escaped[] = {'\\', 'u', '0', '0', hex[(c >> 4) & 0xF], hex[c & 0xF]};
                    Put(std::string_view(escaped, sizeof escaped));
                } else {
                    buffer_.push_back(c);
                }
        }
    }
    Put("\"");
}

void JsonReport::String(std::u16string_view text) { String(std::string_view(ToUtf8(text))); }

void JsonReport::BeginFile(const std::string& name) {
    Put(anyFile_ ? ",\n {\"name\": " : "\n {\"name\": ");
    anyFile_ = true;
    inFile_ = true;
    changes_ = kNoChanges;
    message_.clear();
    String(std::string_view(name));
    strict_ = false;
    holding_ = false;
    NewLog();
}

void JsonReport::Read(int encoding, int rows) {
    Key("readEncoding");
    String(Encoding(encoding).text);
    Key("rowsIn");
    Put(std::to_string(rows));
}

void JsonReport::NewLog() {
    log_ = std::make_unique<ChangeLog>([this](const ChangeLog::Change& c) { Change(c); }, strict_);
}

void JsonReport::HoldChanges() {
    holding_ = true;
    mark_ = buffer_.size();
}

void JsonReport::Restart() {
    if (!holding_) return;
    buffer_.resize(mark_);
    changes_ = kNoChanges;
    NewLog();
}

void JsonReport::Version(int version, bool strict) {
    strict_ = strict;
    NewLog();
    Key("version");
    if (version >= 0) String(VersionText(version));
    else Put("null");
    Key("mode");
    Put(strict ? "\"strict\"" : "\"default\"");
}

void JsonReport::Change(const ChangeLog::Change& c) {
    Put(changes_ == kChangesOpen ? ",\n   {" : ", \"changes\": [\n   {");
    changes_ = kChangesOpen;
    Put("\"record\": ");
    if (c.record.empty()) Put("null");
    else String(View(c.record));
    Key("sourceRow");
    Put(c.sourceRow > 0 ? std::to_string(c.sourceRow) : "null");
    Key("correctedRow");
    Put(c.correctedRow > 0 ? std::to_string(c.correctedRow) : "null");
    Key("rule");
    String(c.rule);
    if (!c.later.empty()) {
        Key("laterRules");
        Put("[");
        for (std::size_t i = 0; i < c.later.size(); ++i) {
            if (i > 0) Put(", ");
            String(c.later[i]);
        }
        Put("]");
    }
    Key("before");
    if (c.hasBefore) String(View(c.before));
    else Put("null");
    Key("after");
    if (c.hasAfter) String(View(c.after));
    else Put("null");
    Key("person");
    if (c.person.empty()) Put("null");
    else String(View(c.person));
    Key("errorList");
    String(View(c.errorText));
    Put("}");
}

void JsonReport::CloseChanges() {
    if (changes_ == kChangesOpen) Put("\n  ]");
    else if (changes_ == kNoChanges) Put(", \"changes\": []");
    changes_ = kChangesClosed;
}

void JsonReport::Written(const std::string* output, bool dryRun, int encoding, int rows, int corrections) {
    log_->Finish();
    CloseChanges();
    holding_ = false;
    Key("output");
    if (output) String(std::string_view(*output));
    else Put("null");
    Key("written");
    Put(dryRun ? "false" : "true");
    Key("saveEncoding");
    String(Encoding(encoding).text);
    Key("rowsOut");
    Put(std::to_string(rows));
    Key("corrections");
    Put(std::to_string(corrections));
    Key("rules");
    Put("{");
    bool first = true;
    for (const auto& [rule, count] : log_->Counts()) {
        if (!first) Put(", ");
        first = false;
        String(rule);
        Put(": ");
        Put(std::to_string(count));
    }
    Put("}");
}

void JsonReport::Problems(CheckedRows& rows, const CheckSummary& summary) {
    Put("{\"errors\": ");
    Put(std::to_string(summary.errors));
    Key("warnings");
    Put(std::to_string(summary.warnings));
    Key("problems");
    Put("[");
    bool first = true;
    rows.ForEach([&](const Spool::Line& l) {
        Put(first ? "\n    {\"row\": " : ",\n    {\"row\": ");
        first = false;
        Put(l.row > 0 ? std::to_string(l.row) : "null");
        Key("severity");
        Put(l.severity == Severity::Error ? "\"error\"" : "\"warning\"");
        Key("kind");
        String(KindName(l.kind));
        Key("text");
        String(l.text.substr(l.textAt));
        Put("}");
    });
    Put(first ? "]}" : "\n   ]}");
}

void JsonReport::Checked(CheckedRows& source, const CheckSummary& before, CheckedRows& written,
                         const CheckSummary& after) {
    Key("check");
    Put("{\"before\": ");
    Problems(source, before);
    Put(",\n  \"after\": ");
    Problems(written, after);
    Put("}");
}

void JsonReport::Skipped(const std::string& name, const std::string& message) {
    BeginFile(name);
    message_ = message;
    CloseChanges();
    inFile_ = false;
    Key("status");
    Put("\"skipped\"");
    Key("message");
    String(std::string_view(message_));
    Put("}");
    log_.reset();
}

void JsonReport::EndFile(bool failed) {
    if (!inFile_) return;
    inFile_ = false;
    CloseChanges();
    Key("status");
    Put(failed ? "\"failed\"" : "\"done\"");
    if (failed && !message_.empty()) {
        Key("message");
        String(std::string_view(message_));
    }
    Put("}");
    log_.reset();
}

}  // namespace kvistra::cli
