#pragma once
// --check: the built-in GEDCOM checker over the source as it is read and over
// the corrected file as it is written, both while the pass runs, reported
// after the summary line as one line per problem and a closing line that
// compares the counts.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "GedcomCheck.h"
#include "TextFile.h"

namespace kvistra::cli {

// Whether the file begins with the byte-order mark of the encoding; false for
// an encoding without one or a file that cannot be read.
bool StartsWithMark(const std::string& path, int encoding);

// Problems that must wait until other output is written: those of a large
// file run to millions, so they go to an unnamed temporary file (to memory
// only when no temporary file can be made), each with its row.
class Spool {
public:
    Spool();
    ~Spool();
    Spool(const Spool&) = delete;
    Spool& operator=(const Spool&) = delete;

    void Add(const ProblemView& problem);

    // A problem as its line reads ("Rad 3: fel: ..."); the problem's own
    // text begins at textAt.
    struct Line {
        int row;
        Severity severity;
        ProblemKind kind;
        std::string_view text;
        std::size_t textAt;
    };
    // Gives the spooled problems in the order they came, and before each the
    // problems of late that belong before it (those of a lower row); then
    // the rest of late.
    void ForEach(const std::vector<Problem>& late, const std::function<void(const Line&)>& take);

private:
    // Problem texts come again and again (an own tag on every person, the
    // same row missing in every record): the UTF-8 of each text is kept in
    // a small table by the text, so that a text met before is copied, not
    // converted again.
    class Utf8Texts {
    public:
        // Appends the text in UTF-8 to out.
        void Append(std::string& out, std::u16string_view text);

    private:
        struct Entry {
            std::u16string text;
            std::string utf8;
        };
        static constexpr std::size_t kEntries = 1024;
        std::vector<Entry> entries_ = std::vector<Entry>(kEntries);
        std::vector<bool> older_ = std::vector<bool>(kEntries /
                                                     2);  // of each two places, whether the second was used longer ago
    };

    void Write();

    Utf8Texts texts_;
    std::FILE* file_ = nullptr;
    char* memory_ = nullptr;  // the buffer of the in-memory fallback
    std::size_t memorySize_ = 0;
    std::string pending_;  // records not yet written
};

// A thread that takes pieces of work in the order they are given; at most
// four wait, then the giver waits until only two do (woken once, not for
// every piece). Pieces taken go back to the giver to be filled again, so
// that their room is made only once.
template <class Piece>
class PieceThread {
public:
    explicit PieceThread(std::function<void(Piece&)> take) : take_(std::move(take)), thread_([this] { Run(); }) {}
    ~PieceThread() { Stop(); }
    PieceThread(const PieceThread&) = delete;
    PieceThread& operator=(const PieceThread&) = delete;

    // A piece to fill: one taken before, or a new one.
    Piece Spare() {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (spare_.empty()) return Piece();
        Piece piece = std::move(spare_.back());
        spare_.pop_back();
        return piece;
    }
    void Give(Piece piece) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (waiting_.size() >= kWaiting) given_.wait(lock, [this] { return waiting_.size() <= kWaiting / 2; });
        waiting_.push_back(std::move(piece));
        taken_.notify_one();
    }
    // Waits until every piece is taken; the thread ends.
    void Stop() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            ended_ = true;
        }
        taken_.notify_one();
        if (thread_.joinable()) thread_.join();
    }

private:
    static constexpr std::size_t kWaiting = 4;

    void Run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            taken_.wait(lock, [this] { return !waiting_.empty() || ended_; });
            if (waiting_.empty()) return;
            Piece piece = std::move(waiting_.front());
            waiting_.pop_front();
            if (waiting_.size() == kWaiting / 2) given_.notify_one();
            lock.unlock();
            take_(piece);
            lock.lock();
            spare_.push_back(std::move(piece));
        }
    }

    std::function<void(Piece&)> take_;
    std::mutex mutex_;
    // The thread waits for a piece to take, the giver for room.
    std::condition_variable taken_, given_;
    std::deque<Piece> waiting_;
    std::vector<Piece> spare_;
    bool ended_ = false;
    std::thread thread_;  // last: it starts when the rest is made
};

// One file's rows checked as they come; its problems wait in a spool.
class CheckedRows {
public:
    // ids, column: pointer ids shared with the check of the other file (GedcomChecker).
    explicit CheckedRows(const CheckOptions& options, std::shared_ptr<CheckIds> ids = {}, int column = 0);
    void AddLine(std::u16string_view line) { checker_.AddLine(line); }
    void SetByteOrderMark(bool mark) { checker_.SetByteOrderMark(mark); }
    // After the last row: the counts of all problems.
    CheckSummary Finish();
    // The problem lines in row order, each after "<name>: " when a name is given.
    void CopyTo(std::FILE* out, std::string_view name);
    // The problems in row order (after Finish).
    void ForEach(const std::function<void(const Spool::Line&)>& take) { spool_.ForEach(late_, take); }

private:
    Spool spool_;
    GedcomChecker checker_;
    std::vector<Problem> late_;
};

// Rows checked on a thread of their own, for a thread that has other work
// (the source's rows as they are read): they are copied in pieces of some
// 64 K characters, so that the giver seldom waits for the check.
class RowsOnThread {
public:
    explicit RowsOnThread(CheckedRows& rows);
    void AddLine(std::u16string_view line) { AddLines({&line, 1}); }
    // Rows that lie in order in one text (a block's rows), copied at once
    // with what lies between them.
    void AddLines(std::span<const std::u16string_view> lines);
    // After the last row: waits until every row is checked.
    void Finish();

private:
    struct Piece {
        std::u16string text;                                      // the rows and what lies between them
        std::vector<std::pair<std::uint32_t, std::uint32_t>> at;  // where each row begins in text, and its size
    };
    void Hand();

    CheckedRows& rows_;
    Piece piece_;
    PieceThread<Piece> thread_;  // last: it starts when the rest is made
};

// The corrected file as it is written: its bytes decoded in the encoding they
// are written in (characters the encoding cannot hold are "?" there), split
// into rows and checked; the mark is read from the first bytes.
// The check runs on a thread of its own, a few pieces of bytes behind the
// writing: the pass does not wait for it.
class WrittenCheck {
public:
    // ids: shared with the source's check (CheckedRows' column 0); this is column 1.
    explicit WrittenCheck(int encoding, std::shared_ptr<CheckIds> ids = {});
    ~WrittenCheck();
    WrittenCheck(const WrittenCheck&) = delete;
    WrittenCheck& operator=(const WrittenCheck&) = delete;

    // The next bytes written (copied).
    void Bytes(std::string_view bytes);
    CheckSummary Finish();
    CheckedRows& Rows() { return rows_; }

private:
    void Feed(std::string_view bytes);
    void Start();
    void Take(std::string_view bytes, bool last);

    int encoding_;
    TextDecoder decoder_;  // for all but UTF-8
    std::string start_;    // the first bytes, until it is clear whether they begin with the mark
    std::string cut_;      // UTF-8: the start of a character whose rest is still to come
    std::u16string text_;
    std::size_t used_ = 0;
    std::vector<std::u16string_view> lines_;
    bool first_ = true;
    CheckedRows rows_;
    PieceThread<std::string> thread_;  // last: it starts when the rest is made
};

// "Källfil:" with the problems of the source, "Rättad fil:" with those of the
// written file and the closing line "N fel, M varningar -> N' fel, M'
// varningar". names: of the source and the corrected file, put before their
// lines (the closing line gets the source's) when not empty.
void ReportCheck(std::FILE* out, CheckedRows& source, const CheckSummary& before, CheckedRows& corrected,
                 const CheckSummary& after, const std::string (&names)[2]);

}  // namespace kvistra::cli
