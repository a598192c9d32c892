#include "CorrectFile.h"

#include <memory>
#include <vector>

#include "EncodingSink.h"
#include "FileCheck.h"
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

// An output file beside the source with the sink that encodes into it.
struct Output {
    ReplacingFile file;
    EncodingSink sink;
    std::string name;
    Output(int encoding, std::string path) : sink(encoding, &file), name(std::move(path)) {}
};

// Writes what is left and renames the file into place.
bool Close(Output& out, const Streams& s) {
    std::string error;
    if (!out.sink.Finish() || !out.file.Commit(error)) {
        Message(s, out.sink.Error().empty() ? error : out.sink.Error());
        return false;
    }
    return true;
}

}  // namespace

bool CorrectFile(const std::string& path, const Options& options, const std::u16string& exeName,
                 const Streams& s) {
    std::string error;
    // The bar shows once the work on this file has taken a second.
    TerminalProgress progress(s.progress, path);

    // Read, as the open command does: its guess unless an encoding is given.
    const int readEncoding = options.readEncoding >= 0 ? options.readEncoding : GuessReadEncoding(path);
    DecodedText source;
    if (!ReadTextFile(path, readEncoding, source, error)) {
        Message(s, error);
        return false;
    }
    ViewLineList rows(std::move(source.lines));
    if (rows.Count() == 0) {
        // The window's correct command stops here too: nothing was read.
        Message(s, "Kan inte rätta " + path + ": filen är tom");
        return false;
    }

    // The source as it was read, before the version steps may rewrite a row.
    // Its problems wait in a spool until the summary line is out.
    std::unique_ptr<Spool> sourceProblems;
    CheckSummary sourceSummary;
    if (options.check) {
        sourceProblems = std::make_unique<Spool>();
        sourceSummary = CheckLines(rows, {readEncoding, StartsWithMark(path, readEncoding)}, sourceProblems->File());
    }

    // The version steps of the correct command: a version chosen on the
    // command line acts as a click on the version group, then the header's
    // own VERS rows are read.
    HeaderVersion version(rows);
    if (options.gedcomVersion >= 0) version.Select(options.gedcomVersion);
    version.ReadFromHeader();
    const int saveEncoding = options.saveEncoding >= 0 ? options.saveEncoding
                             : version.SaveEncoding() >= 0 ? version.SaveEncoding()
                                                            : kEncUtf8;

    // Open the outputs before the pass, so that a folder that cannot be
    // written to is reported at once and nothing is half done.
    std::unique_ptr<Output> target, errorList;
    if (!options.toStdout)
        target = std::make_unique<Output>(saveEncoding, OutputName(path, Encoding(saveEncoding).ending));
    if (options.errorList) errorList = std::make_unique<Output>(kEncAnsi, OutputName(path, kErrorlistEnding));
    for (Output* out : {target.get(), errorList.get()}) {
        if (out && !out->file.Open(out->name, error)) {
            Message(s, error);
            return false;
        }
    }

    EncodingSink toStdout(saveEncoding, nullptr);
    EncodingSink& corrected = target ? target->sink : toStdout;
    // With --check the written bytes are kept to check the corrected file as
    // it was saved (characters the encoding cannot hold are "?" there).
    std::string written;
    if (options.check) corrected.KeepBytes(&written);
    DiscardSink discard;
    MemoryLineList media;
    LineSink& errors = errorList ? static_cast<LineSink&>(errorList->sink) : discard;
    LineSink& mediaSink = options.media ? static_cast<LineSink&>(media) : discard;
    int corrections = 0;
    {
        TGedCom_Converts engine(nullptr, exeName, options.locale);
        corrections = engine.Convert_Gedcomfile(rows, corrected, errors, mediaSink, progress,
                                                Encoding(saveEncoding).text);
    }
    progress.Done();
    // The source text is not needed any more.
    std::vector<std::u16string_view>().swap(rows.Views());
    std::u16string().swap(source.text);

    const std::string targetName = target ? target->name : std::string(kStdoutName);
    if (target ? !Close(*target, s) : !toStdout.Finish()) {
        if (!target) Message(s, toStdout.Error());
        return false;
    }
    WarnUnmappable(s, targetName, corrected.Report(), saveEncoding);
    const bool errorListSaved = !errorList || Close(*errorList, s);
    if (errorList && errorListSaved) WarnUnmappable(s, errorList->name, errorList->sink.Report(), kEncAnsi);

    std::fprintf(s.info, "%s: %d rättningar, %d rader -> %s\n", path.c_str(), corrections, corrected.Rows(),
                 targetName.c_str());
    if (options.media)
        for (int i = 0; i < media.Count(); ++i) std::fprintf(s.info, "%s\n", ToUtf8(media.Line(i)).c_str());
    if (sourceProblems) ReportCheck(s.info, *sourceProblems, sourceSummary, std::move(written), saveEncoding);
    std::fflush(s.info);
    return errorListSaved;
}

}  // namespace kvistra::cli
