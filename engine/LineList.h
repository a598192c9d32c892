#pragma once
// Line lists and the other collaborators of a correction pass. The window
// implements them over its panes and widgets; MemoryLineList and the Null*
// classes serve tests and the batch front end.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "RowParts.h"

namespace kvistra {

// The pass looks at most this many rows past the current one (whether rows
// below it or a CONC row follow); a source keeps the current row's text and
// parts valid meanwhile.
constexpr int kLookAhead = 8;

// Read side of a line list: the raw file handed to the pass.
class LineSource {
public:
    virtual ~LineSource() = default;
    virtual int Count() const = 0;
    // The line at index 0..Count()-1, without its line break. The view stays
    // valid until the list changes.
    virtual std::u16string_view Line(int index) const = 0;
    // The parts of the line at index worked out beforehand (PartsOfRow), or
    // null: the pass then works them out itself. Valid as long as the line.
    virtual const RowParts* Parts(int /*index*/) const { return nullptr; }
};

// Another source's lines, with each row's parts worked out when this list is
// made (PartsOfRow), as a reading thread hands them to the pass.
class LinesWithParts final : public LineSource {
public:
    explicit LinesWithParts(const LineSource& lines);
    int Count() const override { return lines_.Count(); }
    std::u16string_view Line(int index) const override { return lines_.Line(index); }
    const RowParts* Parts(int index) const override { return &parts_[static_cast<std::size_t>(index)]; }

private:
    const LineSource& lines_;
    std::vector<RowParts> parts_;
};

// Write side of a line list: corrected file, error list, media list.
class LineSink {
public:
    virtual ~LineSink() = default;
    virtual void Clear() = 0;
    // Appends exactly one line; the text holds no line break.
    virtual void AppendLine(std::u16string_view line) = 0;
    // The pass hides a pane while it fills it; the caller shows it again.
    virtual void Hide() {}
    // True for a sink that keeps nothing: lines for it need not be made.
    virtual bool Discards() const { return false; }

    // Appends a text that may hold CR LF breaks: every break starts a new line,
    // so a result "1 SUBM @S0@\r\n0 @S0@ SUBM" becomes two lines.
    void Add(std::u16string_view text);
};

// A sink that takes rows a record at a time: told after the last row of each.
class RecordSink : public LineSink {
public:
    virtual void RecordDone() = 0;
    // A whole record: the first count strings of rows, then RecordDone. A
    // sink may take the strings and leave others in their place (rows then
    // holds any number of strings).
    virtual void TakeRecord(std::vector<std::u16string>& rows, std::size_t count) {
        for (std::size_t k = 0; k < count; ++k) AppendLine(rows[k]);
        RecordDone();
    }
};

// A line list held in memory: all text in one buffer plus line offsets, so a
// million lines cost two allocations that grow geometrically.
class MemoryLineList final : public LineSource, public LineSink {
public:
    MemoryLineList() = default;
    MemoryLineList(std::initializer_list<std::u16string_view> lines);

    int Count() const override { return static_cast<int>(ends_.size()); }
    std::u16string_view Line(int index) const override;
    void Clear() override;
    void AppendLine(std::u16string_view line) override;

    void Reserve(std::size_t lines, std::size_t chars);
    std::vector<std::u16string> Lines() const;
    // All lines joined with the given break after each line (the last one too).
    std::u16string Joined(std::u16string_view lineBreak = u"\r\n") const;
    bool hidden = false;
    void Hide() override { hidden = true; }

private:
    std::u16string text_;
    std::vector<std::size_t> ends_;
};

// A line list over text that someone else owns (a decoded file): the views
// point into that text, nothing is copied.
class ViewLineList final : public LineSource {
public:
    ViewLineList() = default;
    explicit ViewLineList(std::vector<std::u16string_view> lines) : lines_(std::move(lines)) {}
    int Count() const override { return static_cast<int>(lines_.size()); }
    std::u16string_view Line(int index) const override { return lines_[static_cast<std::size_t>(index)]; }
    std::vector<std::u16string_view>& Views() { return lines_; }

private:
    std::vector<std::u16string_view> lines_;
};

// The steps of a correction pass, for whoever follows it to show.
enum class PassStep {
    Correcting,  // the pass has begun to correct the rows
};

// The progress indicator of a pass: a maximum, a position from 0, and steps.
class ProgressIndicator {
public:
    virtual ~ProgressIndicator() = default;
    virtual void SetMax(int max) = 0;
    virtual void SetPosition(int position) = 0;
    virtual void Enable() = 0;
    virtual void StepIt() = 0;  // advance by one unit
    // A step of the pass has begun.
    virtual void StepStarted(PassStep /*step*/) {}
};

class NullProgress final : public ProgressIndicator {
public:
    void SetMax(int m) override { max = m; }
    void SetPosition(int p) override { position = p; }
    void Enable() override { enabled = true; }
    void StepIt() override {
        ++position;
        ++steps;
    }
    void StepStarted(PassStep step) override { started.push_back(step); }
    int max = 0, position = 0, steps = 0;
    bool enabled = false;
    std::vector<PassStep> started;  // the steps the pass reported, in order
};

}  // namespace kvistra
