#include "RowMap.h"

#include <algorithm>

namespace kvistra {

namespace {

// How far ahead in the source a corrected row is looked for: the rows the
// correction removes in one place (a row with the rows below it) are few.
constexpr int kAlignWindow = 12;

// A row's level and tag; a record's row by its record type, not its xref
// ("0 @S1@ SUBM" -> "0 SUBM").
std::u16string_view Field(std::u16string_view row, std::size_t& at)
{
    while (at < row.size() && row[at] == u' ')
        ++at;
    const std::size_t start = at;
    while (at < row.size() && row[at] != u' ')
        ++at;
    return row.substr(start, at - start);
}

bool SameKind(std::u16string_view a, std::u16string_view b)
{
    std::size_t i = 0, j = 0;
    if (Field(a, i) != Field(b, j))
        return false;
    std::u16string_view ta = Field(a, i), tb = Field(b, j);
    if (!ta.empty() && ta.front() == u'@')
        ta = Field(a, i);
    if (!tb.empty() && tb.front() == u'@')
        tb = Field(b, j);
    return !ta.empty() && ta == tb;
}

}  // namespace

void TRowMap::Align(const LineSource& source, const LineSource& corrected)
{
    const int n = source.Count();
    std::vector<int> origin(static_cast<std::size_t>(corrected.Count()));
    std::vector<int> changed;
    int next = 0;  // the first source row not yet matched
    for (int j = 0; j < corrected.Count(); ++j) {
        const std::u16string_view row = corrected.Line(j);
        const int end = std::min(n, next + kAlignWindow);
        int found = -1;
        bool same = false;  // the corrected row's text is its origin's
        for (int k = next; k < end && found < 0; ++k)
            if (source.Line(k) == row)
                found = k;
        same = found >= 0;
        for (int k = next; k < end && found < 0; ++k)
            if (SameKind(source.Line(k), row))
                found = k;
        int from = found;
        if (found >= 0) {
            next = found + 1;
        } else {
            // Added behind the row before it.
            from = std::max(next - 1, 0);
            same = from < n && source.Line(from) == row;
        }
        origin[static_cast<std::size_t>(j)] = from;
        // Changed, or added behind the first row from the same origin.
        if (!same || (j > 0 && origin[static_cast<std::size_t>(j) - 1] == from))
            changed.push_back(j);
    }
    Set(std::move(origin), n);
    changed_ = std::move(changed);
    aligned_ = true;
}

void TRowMap::Clear()
{
    changed_.clear();
    aligned_ = false;
    origin_.clear();
    ownFirst_.clear();
    after_.clear();
    sourceRows_ = 0;
}

void TRowMap::Set(std::vector<int> origin, int sourceRows)
{
    changed_.clear();
    aligned_ = false;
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

TChangeMarks TRowMap::Marks(const LineSource& source, const LineSource& corrected) const
{
    TChangeMarks marks;
    // Align found them as it went.
    marks.corrected = aligned_ ? changed_
                               : ChangedRows([&](int i) { return source.Line(i); },
                                             [&](int j) { return corrected.Line(j); });
    for (const int j : marks.corrected) {
        const int i = SourceOf(j);
        if (i >= 0 && !Removed(i) && CorrectedOf(i) == j)
            marks.sourceChanged.push_back(i);
    }
    marks.sourceRemoved = RemovedRows();
    return marks;
}

}  // namespace kvistra
