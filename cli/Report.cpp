#include "Report.h"

#include <algorithm>

#include "Console.h"
#include "GedcomLine.h"
#include "Options.h"
#include "TextFile.h"
#include "Workflow.h"

namespace kvistra::cli {

namespace {

using View = std::u16string_view;

constexpr std::size_t kFlushBytes = std::size_t{1} << 16;

View TrimBlanks(View s) {
    while (!s.empty() && (s.front() == u' ' || s.front() == u'\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == u' ' || s.back() == u'\t')) s.remove_suffix(1);
    return s;
}

// The rule of a row that was written as another: by the parts the GEDCOM
// row reader finds in both; "" when only the row's shape changed.
std::string_view RuleOf(View before, View after) {
    gedcom::Line a, b;
    const bool readA = gedcom::ParseLine(before, a, nullptr), readB = gedcom::ParseLine(after, b, nullptr);
    if (!readA || !readB) return TrimBlanks(before) == TrimBlanks(after) ? "" : "change-value";
    if (a.tag != b.tag) return "change-tag";
    if (a.level != b.level) return "change-level";
    if (a.xref != b.xref) return "change-xref";
    if (TrimBlanks(a.value) == TrimBlanks(b.value)) return "";
    return a.tag == u"DATE" ? "change-date" : "change-value";
}

// The same row in another place: its tag and value (a moved row may change level).
bool SameRow(View a, View b) {
    gedcom::Line x, y;
    if (!gedcom::ParseLine(a, x, nullptr) || !gedcom::ParseLine(b, y, nullptr)) return false;
    return x.tag == y.tag && TrimBlanks(x.value) == TrimBlanks(y.value);
}

// Which of the rows written for a row is the row itself (the others are
// added): the first of its level and tag, else the first of its tag, else
// the first; rows.size() when none is left.
std::size_t OwnRow(View before, const std::vector<View>& rows, const std::vector<bool>& used) {
    gedcom::Line row;
    const bool read = gedcom::ParseLine(before, row, nullptr);
    std::size_t sameTag = rows.size(), first = rows.size();
    for (std::size_t k = 0; k < rows.size(); ++k) {
        if (used[k]) continue;
        if (first == rows.size()) first = k;
        gedcom::Line other;
        if (!read || !gedcom::ParseLine(rows[k], other, nullptr) || other.tag != row.tag) continue;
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
        if (gedcom::ParseLine(o.before, line, nullptr) && line.level == 0) {
            Emit();
            record_.assign(line.xref);
        }
    }
    std::vector<View> rows;
    SplitRows(o.after, rows);
    const int first = written_ + 1;
    written_ += static_cast<int>(rows.size());
    std::vector<bool> used(rows.size(), false);
    // Rows held before and written now: moved.
    std::size_t moved = SIZE_MAX;  // the first, in waiting_
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const auto it = std::find_if(held_.begin(), held_.end(), [&](const Change& c) { return SameRow(c.before, rows[k]); });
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
    Change own;
    own.record = record_;
    own.sourceRow = o.row;
    own.before.assign(o.before);
    own.person.assign(o.person);
    own.errorText.assign(o.errorText);
    if (o.held) {
        own.rule = "move-row";
        own.hasAfter = false;
        held_.push_back(std::move(own));
        return;
    }
    const std::size_t k = o.row == 0 ? rows.size() : OwnRow(o.before, rows, used);
    if (o.row > 0 && k == rows.size()) {
        own.rule = "remove-row";
        own.hasAfter = false;
        Add(std::move(own));
    } else if (k < rows.size()) {
        used[k] = true;
        own.after.assign(rows[k]);
        own.correctedRow = first + static_cast<int>(k);
        own.rule = RuleOf(o.before, rows[k]);
        // A row that only let the rows held before it out: its text is about them.
        if (own.rule.empty() && moved != SIZE_MAX) waiting_[moved].errorText.append(own.errorText);
        else if (own.rule.empty() && !own.errorText.empty()) own.rule = "noted";
        if (!own.rule.empty()) Add(std::move(own));
    }
    for (std::size_t k = 0; k < rows.size(); ++k) {
        if (used[k]) continue;
        Change added;
        added.record = record_;
        added.sourceRow = o.row;
        added.correctedRow = first + static_cast<int>(k);
        added.rule = "add-row";
        added.hasBefore = false;
        added.after.assign(rows[k]);
        added.person.assign(o.person);
        // The text of rows written at the end of the file goes with the first of them.
        if (o.row == 0 && k == 0) added.errorText.assign(o.errorText);
        Add(std::move(added));
    }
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
    for (const Change& c : waiting_) {
        ++counts_[c.rule];
        take_(c);
    }
    waiting_.clear();
}

void ChangeLog::Finish() {
    // A held row is always written; one that was not would be reported as removed.
    for (Change& c : held_) {
        c.rule = "remove-row";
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
    if (buffer_.size() >= kFlushBytes) Flush();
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
    log_ = std::make_unique<ChangeLog>([this](const ChangeLog::Change& c) { Change(c); });
}

void JsonReport::Read(int encoding, int rows) {
    Key("readEncoding");
    String(Encoding(encoding).text);
    Key("rowsIn");
    Put(std::to_string(rows));
}

void JsonReport::Version(int version, bool strict) {
    Key("version");
    if (version >= 0) String(kVersionTexts[version]);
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
