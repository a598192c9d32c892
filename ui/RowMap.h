#pragma once
// TRowMap: which source row each corrected row came from, recorded while the
// correction pass runs, and what follows from it: the corrected row a source
// row became, the rows the pass changed or added, and the source rows it
// removed. TOriginSource and TOriginSink record it around the pass's own
// source and corrected list.

#include <string_view>
#include <vector>

#include "LineList.h"

namespace kvistra {

class TRowMap {
public:
    void Clear();
    // origin[j]: the source row that corrected row j came from.
    void Set(std::vector<int> origin, int sourceRows);
    bool IsEmpty() const { return origin_.empty() && sourceRows_ == 0; }

    int SourceRows() const { return sourceRows_; }
    int CorrectedRows() const { return static_cast<int>(origin_.size()); }
    // The source row corrected row j came from; -1 outside the list.
    int SourceOf(int correctedRow) const;
    // The first corrected row that source row i became; for a removed row the
    // first row after it. -1 when there is none.
    int CorrectedOf(int sourceRow) const;
    bool Removed(int sourceRow) const;

    // Corrected rows that differ from the source row they came from, or that
    // the pass added behind it; source(i) and corrected(j) give the texts.
    template <class SourceText, class CorrectedText>
    std::vector<int> ChangedRows(SourceText source, CorrectedText corrected) const
    {
        std::vector<int> out;
        for (int j = 0; j < CorrectedRows(); ++j) {
            const int i = origin_[static_cast<std::size_t>(j)];
            const bool first = j == 0 || origin_[static_cast<std::size_t>(j) - 1] != i;
            if (!first || source(i) != corrected(j))
                out.push_back(j);
        }
        return out;
    }
    std::vector<int> RemovedRows() const;

private:
    std::vector<int> origin_;
    std::vector<int> ownFirst_;  // per source row
    std::vector<int> after_;     // per source row, plus one past the end
    int sourceRows_ = 0;
};

// The pass's source, noting which row the pass works on. The pass looks
// ahead at the rows after it, but asks for a row's parts only once, when it
// starts on that row.
class TOriginSource final : public LineSource {
public:
    explicit TOriginSource(const LineSource& lines) : lines_(lines) {}
    int Count() const override { return lines_.Count(); }
    std::u16string_view Line(int index) const override { return lines_.Line(index); }
    const RowParts* Parts(int index) const override
    {
        current_ = index;
        return lines_.Parts(index);
    }
    int Current() const { return current_; }

private:
    const LineSource& lines_;
    mutable int current_ = 0;
};

// The pass's corrected list, noting for each row the source row being read.
class TOriginSink final : public LineSink {
public:
    TOriginSink(LineSink& lines, const TOriginSource& source) : lines_(lines), source_(source) {}
    void Clear() override
    {
        lines_.Clear();
        origin_.clear();
    }
    void AppendLine(std::u16string_view line) override
    {
        lines_.AppendLine(line);
        origin_.push_back(source_.Current());
    }
    void Hide() override { lines_.Hide(); }
    std::vector<int> TakeOrigin() { return std::move(origin_); }

private:
    LineSink& lines_;
    const TOriginSource& source_;
    std::vector<int> origin_;
};

}  // namespace kvistra
