#include "CorrectFile.h"

#include <vector>

#include "EncodingSink.h"
#include "Gedcom_Convert.h"
#include "TerminalProgress.h"
#include "TextFile.h"
#include "Workflow.h"

namespace kvistra::cli {

namespace {

const char* const kStdoutName = "(standard ut)";

void Message(const Streams& s, const std::string& text) { std::fprintf(s.messages, "%s\n", text.c_str()); }

void WarnUnmappable(const Streams& s, const std::string& file, const EncodeReport& r, int encoding) {
    if (r.unmappable == 0) return;
    std::fprintf(s.messages, "%s: %d tecken kan inte sparas som %s, första på rad %d\n", file.c_str(), r.unmappable,
                 ToUtf8(Encoding(encoding).text).c_str(), r.firstRow);
}

std::vector<std::u16string_view> Views(const MemoryLineList& list) {
    std::vector<std::u16string_view> v;
    v.reserve(static_cast<std::size_t>(list.Count()));
    for (int i = 0; i < list.Count(); ++i) v.push_back(list.Line(i));
    return v;
}

bool SaveErrorList(const std::string& source, const MemoryLineList& errors, const Streams& s) {
    const std::string name = OutputName(source, kErrorlistEnding);
    EncodeReport report;
    const std::string bytes = EncodeAnsi(Views(errors), &report);
    std::string error;
    if (!WriteFileReplacing(name, bytes, error)) {
        Message(s, error);
        return false;
    }
    WarnUnmappable(s, name, report, kEncAnsi);
    return true;
}

}  // namespace

bool CorrectFile(const std::string& path, const Options& options, const std::u16string& exeName,
                 const Streams& s) {
    std::string error;

    // Read, as the open command does: its guess unless an encoding is given.
    const int readEncoding = options.readEncoding >= 0 ? options.readEncoding : GuessReadEncoding(path);
    DecodedText source;
    if (!ReadTextFile(path, readEncoding, source, error)) {
        Message(s, error);
        return false;
    }
    ViewLineList rows(std::move(source.lines));

    // The version steps of the correct command: a version chosen on the
    // command line acts as a click on the version group, then the header's
    // own VERS rows are read.
    HeaderVersion version(rows);
    if (options.gedcomVersion >= 0) version.Select(options.gedcomVersion);
    version.ReadFromHeader();
    const int saveEncoding = options.saveEncoding >= 0 ? options.saveEncoding
                             : version.SaveEncoding() >= 0 ? version.SaveEncoding()
                                                            : kEncUtf8;

    // Open the target before the pass, so that a folder that cannot be
    // written to is reported at once.
    ReplacingFile file;
    std::string target = kStdoutName;
    if (!options.toStdout) {
        target = OutputName(path, Encoding(saveEncoding).ending);
        if (!file.Open(target, error)) {
            Message(s, error);
            return false;
        }
    }

    EncodingSink corrected(saveEncoding, options.toStdout ? nullptr : &file);
    MemoryLineList errors, media;
    int corrections = 0;
    {
        TerminalProgress progress(s.progress, path);
        TGedCom_Converts engine(nullptr, exeName, options.locale);
        corrections = engine.Convert_Gedcomfile(rows, corrected, errors, media, progress, Encoding(saveEncoding).text);
    }
    // The source text is not needed any more.
    std::vector<std::u16string_view>().swap(rows.Views());
    std::u16string().swap(source.text);

    if (!corrected.Finish() || (!options.toStdout && !file.Commit(error))) {
        Message(s, corrected.Error().empty() ? error : corrected.Error());
        return false;
    }
    WarnUnmappable(s, options.toStdout ? std::string(kStdoutName) : target, corrected.Report(), saveEncoding);

    const bool errorListSaved = !options.errorList || SaveErrorList(path, errors, s);

    std::fprintf(s.info, "%s: %d rättningar, %d rader -> %s\n", path.c_str(), corrections, corrected.Rows(),
                 target.c_str());
    if (options.media)
        for (int i = 0; i < media.Count(); ++i) std::fprintf(s.info, "%s\n", ToUtf8(media.Line(i)).c_str());
    std::fflush(s.info);
    return errorListSaved;
}

}  // namespace kvistra::cli
