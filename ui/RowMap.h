#pragma once
// TRowMap: which source row each corrected row came from, and what follows
// from it: the corrected row a source row became, the rows the correction
// changed or added, and the source rows it removed. Align works it out from
// the two files alone, as a reader comparing them would: the correction
// keeps the order of the rows, so each corrected row is the same row a few
// rows on in the source, or the next row of its level and tag changed, or a
// row added behind the one before it.

#include <string_view>
#include <vector>

#include "LineList.h"

namespace kvistra {

// The rows a correction marks: in the corrected pane the rows it changed or
// added, in the source pane the rows it changed and those it removed.
struct TChangeMarks {
    std::vector<int> corrected, sourceChanged, sourceRemoved;
};

class TRowMap {
public:
    void Clear();
    // origin[j]: the source row that corrected row j came from.
    void Set(std::vector<int> origin, int sourceRows);
    // Set from the source and the corrected rows.
    void Align(const LineSource& source, const LineSource& corrected);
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
    // All of them at once. A source row is changed when the first row it
    // became is: the rows the pass added behind it are marked in the
    // corrected pane only.
    TChangeMarks Marks(const LineSource& source, const LineSource& corrected) const;

private:
    std::vector<int> origin_;
    std::vector<int> ownFirst_;  // per source row
    std::vector<int> after_;     // per source row, plus one past the end
    int sourceRows_ = 0;
    std::vector<int> changed_;  // the changed rows, when Align found them
    bool aligned_ = false;
};

}  // namespace kvistra
