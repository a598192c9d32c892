#include "FileCheck.h"

#include <cstdlib>
#include <string_view>
#include <vector>

#include "TextFile.h"

namespace kvistra::cli {

namespace {
// Written as bytes: a row read in the wrong encoding may hold NUL characters.
void Put(std::FILE* out, std::string_view text) {
    if (out) std::fwrite(text.data(), 1, text.size(), out);
}
}  // namespace

CheckSummary CheckLines(const LineSource& lines, const CheckOptions& options, std::FILE* out) {
    const std::vector<Problem> problems = CheckGedcom(lines, options);
    std::string line;
    for (const Problem& p : problems) {
        line = ToUtf8(FormatProblem(p));
        line.push_back('\n');
        Put(out, line);
    }
    return Summarize(problems);
}

CheckSummary CheckWritten(std::string bytes, int encoding, std::FILE* out) {
    const std::string_view mark = Encoding(encoding).bom;
    const CheckOptions options{encoding, !mark.empty() && std::string_view(bytes).starts_with(mark)};
    DecodedText text = DecodeBytes(bytes, encoding);
    std::string().swap(bytes);
    return CheckLines(ViewLineList(std::move(text.lines)), options, out);
}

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

Spool::Spool() : file_(std::tmpfile()) {
    if (!file_) file_ = ::open_memstream(&memory_, &memorySize_);
}

Spool::~Spool() {
    if (file_) std::fclose(file_);
    std::free(memory_);
}

void Spool::CopyTo(std::FILE* out) {
    if (!file_) return;
    std::fflush(file_);
    if (memory_) {
        Put(out, std::string_view(memory_, memorySize_));
        return;
    }
    std::rewind(file_);
    std::vector<char> block(std::size_t{1} << 16);
    for (std::size_t n; (n = std::fread(block.data(), 1, block.size(), file_)) > 0;) Put(out, {block.data(), n});
}

void ReportCheck(std::FILE* out, Spool& sourceProblems, const CheckSummary& source, std::string written,
                 int saveEncoding) {
    Put(out, "Källfil:\n");
    sourceProblems.CopyTo(out);
    Put(out, "Rättad fil:\n");
    const CheckSummary corrected = CheckWritten(std::move(written), saveEncoding, out);
    Put(out, ToUtf8(FormatComparison(source, corrected)));
    Put(out, "\n");
}

}  // namespace kvistra::cli
