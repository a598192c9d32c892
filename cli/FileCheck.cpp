#include "FileCheck.h"

#include <string_view>
#include <vector>

#include "TextFile.h"

namespace kvistra::cli {

CheckedFile CheckLines(const LineSource& lines, const CheckOptions& options) {
    const std::vector<Problem> problems = CheckGedcom(lines, options);
    CheckedFile checked;
    checked.summary = Summarize(problems);
    for (const Problem& p : problems) checked.lines.append(ToUtf8(FormatProblem(p))).push_back('\n');
    return checked;
}

CheckedFile CheckWritten(std::string bytes, int encoding) {
    const std::string_view mark = Encoding(encoding).bom;
    const CheckOptions options{encoding, !mark.empty() && std::string_view(bytes).starts_with(mark)};
    DecodedText text = DecodeBytes(bytes, encoding);
    std::string().swap(bytes);
    return CheckLines(ViewLineList(std::move(text.lines)), options);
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

void PrintCheck(std::FILE* out, const CheckedFile& source, const CheckedFile& corrected) {
    // Written as bytes: a row read in the wrong encoding may hold NUL characters.
    auto put = [out](std::string_view text) { std::fwrite(text.data(), 1, text.size(), out); };
    put("Källfil:\n");
    put(source.lines);
    put("Rättad fil:\n");
    put(corrected.lines);
    put(ToUtf8(FormatComparison(source.summary, corrected.summary)));
    put("\n");
}

}  // namespace kvistra::cli
