#include "FileCheck.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Console.h"
#include "Utf8Rows.h"

namespace kvistra::cli {

namespace {

// "<name>: " before a line, or nothing.
std::string Prefix(std::string_view name) { return name.empty() ? std::string() : std::string(name) + ": "; }

// The bytes of whole characters at the front of valid UTF-8: all but a
// character cut off at the end.
std::size_t WholeUtf8(std::string_view bytes) {
    std::size_t start = bytes.size();
    while (start > 0 && bytes.size() - start < 4 && (static_cast<unsigned char>(bytes[start - 1]) & 0xC0) == 0x80)
        --start;
    if (start == 0) return bytes.size();
    const auto lead = static_cast<unsigned char>(bytes[start - 1]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    return start - 1 + length <= bytes.size() ? bytes.size() : start - 1;
}


}  // namespace

bool StartsWithMark(const std::string& path, int encoding) {
    const std::string_view mark = Encoding(encoding).bom;
    if (mark.empty()) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char head[4] = {};
    const std::size_t got = std::fread(head, 1, mark.size(), f);
    std::fclose(f);
    return std::string_view(head, got) == mark;
}

// ---------------------------------------------------------------- spool

// A record: the row, the severity and kind, the length of the line's start
// ("Rad 12: fel: ") and of the whole line, then the line (UTF-8), as it is
// printed. Records gather in a piece of 64 KB that is written at once, and
// are read back a piece at a time.
namespace {
struct Record {
    std::int32_t row;
    std::uint8_t severity, kind;
    std::uint16_t textAt;
    std::int32_t size;
};
constexpr std::size_t kSpoolPiece = std::size_t{1} << 16;

// The problem's line (FormatProblem) in UTF-8 in text, whose room is used
// again: millions of them go through here.
Spool::Line LineOf(int row, Severity severity, ProblemKind kind, std::u16string_view own, std::string& text) {
    text.clear();
    AppendProblemHead(text, row, severity);
    const std::size_t at = text.size();
    AppendUtf8(text, own);
    return {row, severity, kind, text, at};
}
Spool::Line LineOf(const Problem& p, std::string& text) { return LineOf(p.row, p.severity, p.kind, p.text, text); }
}  // namespace

void Spool::Utf8Texts::Append(std::string& out, std::u16string_view text) {
    // The table's place by a hash of the text, four units at a time.
    std::uint64_t h = text.size();
    std::size_t at = 0;
    for (std::uint64_t w; at + 4 <= text.size(); at += 4) {
        std::memcpy(&w, text.data() + at, sizeof w);
        h = (h ^ w) * 0x9E3779B97F4A7C15ull;
    }
    for (; at < text.size(); ++at) h = (h ^ text[at]) * 0x9E3779B97F4A7C15ull;
    Entry& e = entries_[static_cast<std::size_t>(h >> 54) % kEntries];
    // Compared as bytes: the units' own comparison goes one at a time.
    if (e.text.size() != text.size() || std::memcmp(e.text.data(), text.data(), text.size() * sizeof(char16_t)) != 0) {
        e.text.assign(text);
        e.utf8.clear();
        AppendUtf8(e.utf8, text);
    }
    out += e.utf8;
}

Spool::Spool() : file_(std::tmpfile()) {
    // The pieces are whole already: the file needs no buffer of its own.
    if (file_) std::setvbuf(file_, nullptr, _IONBF, 0);
    else file_ = ::open_memstream(&memory_, &memorySize_);
    pending_.reserve(kSpoolPiece);
}

Spool::~Spool() {
    if (file_) std::fclose(file_);
    std::free(memory_);
}

void Spool::Add(const ProblemView& problem) {
    if (!file_) return;
    // The piece is written before it would grow (a UTF-16 unit takes at
    // most three bytes, the line's start some thirty).
    if (pending_.size() + sizeof(Record) + 32 + 3 * problem.text.size() + 12 > pending_.capacity()) Write();
    const std::size_t at = pending_.size();
    pending_.resize(at + sizeof(Record));
    AppendProblemHead(pending_, problem.row, problem.severity);
    const std::size_t textAt = pending_.size() - at - sizeof(Record);
    texts_.Append(pending_, problem.text);
    const Record r{problem.row, static_cast<std::uint8_t>(problem.severity), static_cast<std::uint8_t>(problem.kind),
                   static_cast<std::uint16_t>(textAt),
                   static_cast<std::int32_t>(pending_.size() - at - sizeof(Record))};
    std::memcpy(pending_.data() + at, &r, sizeof r);
}

void Spool::Write() {
    if (!pending_.empty()) std::fwrite(pending_.data(), 1, pending_.size(), file_);
    pending_.clear();
}

void Spool::ForEach(const std::vector<Problem>& late, const std::function<void(const Line&)>& take) {
    std::size_t next = 0;  // of late
    std::string text;
    std::FILE* in = nullptr;
    if (file_) {
        Write();
        std::fflush(file_);
        if (memory_) in = ::fmemopen(memory_, memorySize_, "rb");
        else std::rewind(in = file_);
    }
    // The records read back: piece[at, have) is read and not yet taken.
    std::string piece;
    std::size_t at = 0, have = 0;
    const auto read = [&](std::size_t n) {
        if (have - at >= n) return true;
        std::memmove(piece.data(), piece.data() + at, have - at);
        have -= at;
        at = 0;
        if (piece.size() < std::max(n, kSpoolPiece)) piece.resize(std::max(n, kSpoolPiece));
        have += std::fread(piece.data() + have, 1, piece.size() - have, in);
        return have >= n;
    };
    Record r;
    while (in && read(sizeof r)) {
        std::memcpy(&r, piece.data() + at, sizeof r);
        const auto size = static_cast<std::size_t>(r.size);
        if (!read(sizeof r + size)) break;
        const std::string_view line(piece.data() + at + sizeof r, size);
        at += sizeof r + size;
        for (; next < late.size() && late[next].row < r.row; ++next) take(LineOf(late[next], text));
        take({r.row, static_cast<Severity>(r.severity), static_cast<ProblemKind>(r.kind), line, r.textAt});
    }
    if (in && in != file_) std::fclose(in);
    if (file_ && !memory_) std::fseek(file_, 0, SEEK_END);
    for (; next < late.size(); ++next) take(LineOf(late[next], text));
}

// ---------------------------------------------------------------- rows

CheckedRows::CheckedRows(const CheckOptions& options, std::shared_ptr<CheckIds> ids, int column)
    : checker_(
          options, [this](const ProblemView& p) { spool_.Add(p); }, std::move(ids), column) {}

CheckSummary CheckedRows::Finish() {
    late_ = checker_.Finish();
    return checker_.Summary();
}

void CheckedRows::CopyTo(std::FILE* out, std::string_view name) {
    const std::string prefix = Prefix(name);
    // The lines go out some thousand at a time, copied into room that is
    // made once (a longer line makes it longer).
    constexpr std::size_t kPiece = std::size_t{1} << 16;
    std::vector<char> lines(kPiece);
    std::size_t used = 0;
    spool_.ForEach(late_, [&](const Spool::Line& l) {
        const std::size_t size = prefix.size() + l.text.size() + 1;
        if (used + size > lines.size()) {
            Print(out, std::string_view(lines.data(), used));
            used = 0;
            if (size > lines.size()) lines.resize(size);
        }
        char* at = lines.data() + used;
        if (!prefix.empty()) at = std::copy(prefix.begin(), prefix.end(), at);
        std::memcpy(at, l.text.data(), l.text.size());
        at[l.text.size()] = '\n';
        used += size;
    });
    Print(out, std::string_view(lines.data(), used));
}

// ---------------------------------------------------------------- on a thread

// The characters a piece holds (but for a longer row alone): a few pieces of
// 32 KB wait, which is little beside the file.
constexpr std::size_t kPieceUnits = std::size_t{1} << 14;

RowsOnThread::RowsOnThread(CheckedRows& rows)
    : rows_(rows), thread_([this](Piece& piece) {
          const std::u16string_view text = piece.text;
          for (const auto& [at, size] : piece.at) rows_.AddLine(text.substr(at, size));
          piece.text.clear();
          piece.at.clear();
      }) {
    piece_.text.reserve(kPieceUnits);
}

void RowsOnThread::AddLines(std::span<const std::u16string_view> lines) {
    while (!lines.empty()) {
        // As many rows as the piece has room for (a longer row alone).
        const char16_t* const begin = lines.front().data();
        const auto endOf = [begin](std::u16string_view line) {
            return static_cast<std::size_t>(line.data() - begin) + line.size();
        };
        const std::size_t room = kPieceUnits - std::min(piece_.text.size(), kPieceUnits);
        std::size_t rows = static_cast<std::size_t>(
            std::partition_point(lines.begin(), lines.end(), [&](std::u16string_view l) { return endOf(l) <= room; }) -
            lines.begin());
        if (rows == 0 && !piece_.at.empty()) {
            Hand();
            continue;
        }
        rows = std::max<std::size_t>(rows, 1);
        const std::size_t units = endOf(lines[rows - 1]);
        const std::size_t base = piece_.text.size();
        piece_.text.append(begin, units);
        for (const std::u16string_view line : lines.first(rows))
            piece_.at.emplace_back(static_cast<std::uint32_t>(base + static_cast<std::size_t>(line.data() - begin)),
                                   static_cast<std::uint32_t>(line.size()));
        lines = lines.subspan(rows);
        if (!lines.empty()) Hand();
    }
}

void RowsOnThread::Hand() {
    Piece next = thread_.Spare();
    next.text.reserve(kPieceUnits);
    std::swap(next, piece_);
    thread_.Give(std::move(next));
}

void RowsOnThread::Finish() {
    if (!piece_.at.empty()) Hand();
    thread_.Stop();
}

// ---------------------------------------------------------------- written

WrittenCheck::WrittenCheck(int encoding, std::shared_ptr<CheckIds> ids)
    : encoding_(encoding),
      decoder_(encoding),
      rows_({encoding, false}, std::move(ids), 1),
      thread_([this](std::string& piece) { Feed(piece); }) {}

WrittenCheck::~WrittenCheck() { thread_.Stop(); }

// At most four pieces wait: the writing waits for the check rather than
// keep a large file's bytes.
void WrittenCheck::Bytes(std::string_view bytes) {
    if (bytes.empty()) return;
    std::string piece = thread_.Spare();
    piece.assign(bytes);
    thread_.Give(std::move(piece));
}

void WrittenCheck::Feed(std::string_view bytes) {
    if (first_) {
        // The first bytes wait until it is clear whether they are the mark.
        const std::string_view mark = Encoding(encoding_).bom;
        start_.append(bytes);
        if (start_.size() < mark.size() && mark.starts_with(start_)) return;
        Start();
        return;
    }
    Take(bytes, false);
}

void WrittenCheck::Start() {
    const std::string_view mark = Encoding(encoding_).bom;
    const bool marked = !mark.empty() && std::string_view(start_).starts_with(mark);
    rows_.SetByteOrderMark(marked);
    first_ = false;
    std::string start;
    start.swap(start_);
    Take(std::string_view(start).substr(marked && encoding_ == kEncUtf8 ? mark.size() : 0), false);
}

void WrittenCheck::Take(std::string_view bytes, bool last) {
    if (text_.size() < used_ + TextDecoder::MaxUnits(cut_.size() + bytes.size()))
        text_.resize(used_ + TextDecoder::MaxUnits(cut_.size() + bytes.size()));
    if (encoding_ == kEncUtf8) {
        // UTF-8 that the encoder wrote is valid (a lone surrogate was
        // written as U+FFFD), so it is decoded as the decoder would, without
        // a converter; a character cut off between two pieces waits in cut_.
        std::string_view piece = bytes;
        if (!cut_.empty()) piece = cut_.append(bytes);
        const std::size_t whole = last ? piece.size() : WholeUtf8(piece);
        used_ += DecodeUtf8(piece.substr(0, whole), text_.data() + used_);
        std::string rest(piece.substr(whole));
        cut_.swap(rest);
    } else {
        decoder_.Decode(bytes, last, text_, used_);
    }
    lines_.clear();
    const std::size_t taken = SplitCompleteRows(std::u16string_view(text_.data(), used_), last, lines_);
    for (const std::u16string_view line : lines_) rows_.AddLine(line);
    // The start of a row whose end is still to come moves to the front.
    std::copy(text_.begin() + static_cast<std::ptrdiff_t>(taken), text_.begin() + static_cast<std::ptrdiff_t>(used_),
              text_.begin());
    used_ -= taken;
}

CheckSummary WrittenCheck::Finish() {
    thread_.Stop();
    if (first_ && !start_.empty()) Start();
    Take({}, true);
    return rows_.Finish();
}

// ---------------------------------------------------------------- report

void ReportCheck(std::FILE* out, CheckedRows& source, const CheckSummary& before, CheckedRows& corrected,
                 const CheckSummary& after, const std::string (&names)[2]) {
    Print(out, "Källfil:\n");
    source.CopyTo(out, names[0]);
    Print(out, "Rättad fil:\n");
    corrected.CopyTo(out, names[1]);
    Print(out, Prefix(names[0]) + ToUtf8(FormatComparison(before, after)) + "\n");
}

}  // namespace kvistra::cli
