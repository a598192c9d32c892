#include "RowMap.h"

#include <algorithm>

namespace kvistra {

void TRowMap::Clear()
{
    origin_.clear();
    ownFirst_.clear();
    after_.clear();
    sourceRows_ = 0;
}

void TRowMap::Set(std::vector<int> origin, int sourceRows)
{
    origin_ = std::move(origin);
    sourceRows_ = std::max(sourceRows, 0);
    const auto n = static_cast<std::size_t>(sourceRows_);
    const int none = static_cast<int>(origin_.size());
    // ownFirst_[i]: the first corrected row that came from source row i.
    ownFirst_.assign(n, -1);
    for (int j = none - 1; j >= 0; --j) {
        const int i = origin_[static_cast<std::size_t>(j)];
        if (i >= 0 && i < sourceRows_)
            ownFirst_[static_cast<std::size_t>(i)] = j;
    }
    // after_[i]: the first corrected row that came from row i or a later one.
    // Rows held back by the pass (a moved FORM row) come out behind their
    // neighbours, so the origins are not sorted: a running minimum from the
    // end.
    after_.assign(n + 1, none);
    for (std::size_t i = n; i-- > 0;) {
        const int own = ownFirst_[i];
        after_[i] = own >= 0 ? std::min(own, after_[i + 1]) : after_[i + 1];
    }
}

int TRowMap::SourceOf(int correctedRow) const
{
    if (correctedRow < 0 || correctedRow >= CorrectedRows())
        return -1;
    return origin_[static_cast<std::size_t>(correctedRow)];
}

int TRowMap::CorrectedOf(int sourceRow) const
{
    if (sourceRow < 0 || sourceRow >= sourceRows_)
        return -1;
    const int own = ownFirst_[static_cast<std::size_t>(sourceRow)];
    if (own >= 0)
        return own;
    const int j = after_[static_cast<std::size_t>(sourceRow)];
    return j < CorrectedRows() ? j : -1;
}

bool TRowMap::Removed(int sourceRow) const
{
    return sourceRow >= 0 && sourceRow < sourceRows_ && ownFirst_[static_cast<std::size_t>(sourceRow)] < 0;
}

std::vector<int> TRowMap::RemovedRows() const
{
    std::vector<int> out;
    for (int i = 0; i < sourceRows_; ++i)
        if (ownFirst_[static_cast<std::size_t>(i)] < 0)
            out.push_back(i);
    return out;
}

}  // namespace kvistra
