#include "CorrectFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Console.h"
#include "EncodingSink.h"
#include "FileCheck.h"
#include "Gedcom_Convert.h"
#include "RowStream.h"
#include "TerminalProgress.h"
#include "TextFile.h"
#include "CorrectChain.h"
#include "ReadChecks.h"

namespace kvistra::cli {

namespace {

const char* const kStdoutName = "(standard ut)";

// An error or a warning: "kvistra-cli: <text>".
void Message(const Streams& s, const std::string& text) {
    PrintLine(s.messages, "kvistra-cli: " + text);
    if (s.report) s.report->Failed(text);
}

void WarnUnmappable(const Streams& s, const std::string& file, const EncodeReport& r, int encoding) {
    if (r.unmappable == 0) return;
    // ANSEL, GEDCOM's own character set, holds the letters ASCII cannot.
    Message(s,
            file + ": " + std::to_string(r.unmappable) + " tecken kan inte sparas som " +
                ToUtf8(Encoding(encoding).text) + ", första på rad " + std::to_string(r.firstRow) +
                (encoding == kEncAscii ? "; --save-encoding ANSEL behåller å, ä, ö och andra västeuropeiska bokstäver"
                                       : ""));
}

bool IsStdin(const std::string& path) { return path == kStdinName; }

// The corrected file goes to standard output: asked for, or the source is standard input.
bool ToStdout(const Options& options, const std::string& path) { return options.toStdout || IsStdin(path); }

void ReportEmpty(const Streams& s, const std::string& path) {
    // The window's correct command stops here too: nothing was read.
    Message(s, "Kan inte rätta " + path + ": filen är tom");
}

// A file that is empty or no GEDCOM file is not corrected; false then.
bool CheckKind(const Streams& s, const std::string& path, const LineSource& rows) {
    switch (KindOfSource(rows)) {
        case SourceKind::Gedcom: return true;
        case SourceKind::Empty: ReportEmpty(s, path); return false;
        case SourceKind::NotGedcom: break;
    }
    Message(s, path + ": ingen GEDCOM-fil (första raden är inte \"0 HEAD\")");
    return false;
}

// Rows with NUL characters, or with bytes that are not valid in the read
// encoding: the file was read in the wrong encoding. Only a warning when the
// encoding was given; else nothing is written (false).
bool CheckReadRows(const Streams& s, const std::string& path, int nulRows, int badRows, int encoding,
                   const Options& options) {
    if (nulRows > 0) Message(s, path + ": " + NulRowsMessage(nulRows));
    if (badRows > 0) Message(s, path + ": " + UndecodableRowsMessage(badRows, encoding));
    return (nulRows == 0 && badRows == 0) || options.readEncoding >= 0;
}

// The save encoding: the one asked for, else the one the version selects.
int SaveEncoding(const Options& options, const HeaderVersion& version) {
    if (options.saveEncoding >= 0) return options.saveEncoding;
    return version.SaveEncoding() >= 0 ? version.SaveEncoding() : kEncUtf8;
}

// Strict mode chooses between ASCII and ANSEL on the written text when the
// version chose ASCII and no save encoding is asked for.
bool StrictChoiceOpen(const Options& options, const HeaderVersion& version) {
    return options.strict && options.saveEncoding < 0 && version.SaveEncoding() == kEncAscii;
}

// The version steps of the correct command: a version chosen on the command
// line acts as a click on the version group, then the header's own VERS rows
// are read.
void VersionSteps(HeaderVersion& version, const Options& options) {
    if (options.gedcomVersion >= 0) version.Select(PassVersion(options.gedcomVersion));
    version.ReadFromHeader();
}

// The version the report names: 7.0 when asked for, else the one the pass followed.
int ReportedVersion(const Options& options, const HeaderVersion& version) {
    return options.gedcomVersion == kVersion70 ? kVersion70 : version.Selected();
}

// An output file beside the source with the sink that encodes into it; in a
// dry run the sink keeps nothing and no file is opened.
struct Output {
    ReplacingFile file;
    EncodingSink sink;
    std::string name;
    Output(int encoding, std::string path, bool dryRun)
        : sink(encoding, dryRun ? nullptr : &file), name(std::move(path)) {
        if (dryRun) sink.Discard();
    }
};

// Writes what is left and renames the file into place.
bool Close(Output& out, const Streams& s, bool dryRun) {
    std::string error;
    if (dryRun) return out.sink.Finish();
    if (!out.sink.Finish() || !out.file.Commit(error)) {
        Message(s, out.sink.Error().empty() ? error : out.sink.Error());
        return false;
    }
    return true;
}

// The files one correction writes: the corrected file (or standard output),
// the error list, the media list. Until Finish nothing replaces an old file.
class Outputs {
public:
    // ids: the source check's pointer ids, shared with the written file's check.
    Outputs(const std::string& path, const Options& options, int saveEncoding, std::shared_ptr<CheckIds> ids)
        : path_(path), options_(options), saveEncoding_(saveEncoding), toStdout_(saveEncoding, nullptr) {
        const bool dry = options.dryRun;
        if (ToStdout(options, path) && StrictAsciiOrAnsel(options, saveEncoding)) toStdout_.WriteAtFinish();
        if (ToStdout(options, path) && dry) toStdout_.Discard();
        if (!ToStdout(options, path))
            target_ = std::make_unique<Output>(saveEncoding, OutputName(path, CorrectedEnding(options, saveEncoding)),
                                               dry);
        if (options.errorList) errorList_ = std::make_unique<Output>(kEncAnsi, OutputName(path, kErrorlistEnding), dry);
        if (options.check) {
            written_ = std::make_unique<WrittenCheck>(saveEncoding, std::move(ids));
            Corrected().Watch(written_.get());
        }
    }

    // The corrected file's name ending: the save encoding's, or 7.0's.
    static std::u16string_view CorrectedEnding(const Options& options, int saveEncoding) {
        return options.gedcomVersion == kVersion70 ? kGedcom7Ending : Encoding(saveEncoding).ending;
    }

    // Opens the files before the pass, so that a folder that cannot be
    // written to is reported at once and nothing is half done. An output
    // that a file before this one in the run wrote is not written again.
    bool Open(const Streams& s) {
        std::string error;
        for (const Output* out : {target_.get(), errorList_.get()}) {
            if (!out || !s.batch) continue;
            const std::string other = s.batch->Claimant(out->name);
            if (other.empty()) continue;
            Message(s, path_ + ": samma utdatafil som " + other + " (" + out->name + "); hoppas över");
            return false;
        }
        if (options_.dryRun) return true;
        for (Output* out : {target_.get(), errorList_.get()}) {
            if (out && !out->file.Open(out->name, error)) {
                Message(s, error);
                return false;
            }
        }
        return true;
    }

    // Opens the files (Open); the report's change log, if any, follows this
    // correction from its start (what it followed of an attempt before goes).
    bool Start(const Streams& s) {
        if (!Open(s)) return false;
        if (s.report) {
            s.report->Restart();
            watcher_ = s.report->Watcher();
        }
        return true;
    }

    EncodingSink& Corrected() { return target_ ? target_->sink : toStdout_; }
    LineSink& Errors() { return errorList_ ? static_cast<LineSink&>(errorList_->sink) : discard_; }
    LineSink& Media() { return options_.media ? static_cast<LineSink&>(media_) : discard_; }

    // In strict mode's choice between ASCII and ANSEL the written rows are
    // watched (WrittenAscii).
    int Pass(const LineSource& rows, const std::u16string& exeName, TerminalProgress& progress) {
        TGedCom_Converts engine(exeName, options_.locale);
        engine.SetStrict(options_.strict);
        // 7.0 reads the rows twice (its extension tags first): the source is read whole.
        engine.SetGedcom7(options_.gedcomVersion == kVersion70);
        engine.WatchRows(watcher_);
        const bool choice = StrictAsciiOrAnsel(options_, saveEncoding_);
        if (choice && saveEncoding_ == kEncAnsel) engine.SetFileNote(kSavedAsAnselText);
        AsciiWatchSink watch(Corrected());
        LineSink& target = choice ? static_cast<LineSink&>(watch) : Corrected();
        // The report's change log sees the rows as written.
        std::optional<WrittenRowsSink> written;
        if (watcher_) written.emplace(target, *watcher_);
        const int corrections = engine.Convert_Gedcomfile(rows, written ? static_cast<LineSink&>(*written) : target,
                                                          Errors(), Media(), progress, Encoding(saveEncoding_).text);
        writtenAscii_ = watch.Ascii();
        progress.Done();
        return corrections;
    }
    bool WrittenAscii() const { return writtenAscii_; }
    std::string TargetName() const { return target_ ? target_->name : std::string(kStdoutName); }

    // Saves the files and prints the summary line, the media list and with
    // --check the report of the source's check and the written file's;
    // Failed when a file could not be written.
    FileResult Finish(const Streams& s, int corrections, CheckedRows* sourceCheck = nullptr) {
        const bool dry = options_.dryRun;
        const std::string targetName = target_ ? target_->name : std::string(kStdoutName);
        if (target_ ? !Close(*target_, s, dry) : !toStdout_.Finish()) {
            if (!target_) Message(s, toStdout_.Error());
            return FileResult::Failed;
        }
        if (s.batch && target_) s.batch->Claim(target_->name, path_);
        WarnUnmappable(s, targetName, Corrected().Report(), saveEncoding_);
        const bool errorListSaved = !errorList_ || Close(*errorList_, s, dry);
        if (errorList_ && errorListSaved) {
            if (s.batch) s.batch->Claim(errorList_->name, path_);
            WarnUnmappable(s, errorList_->name, errorList_->sink.Report(), kEncAnsi);
        }

        if (s.report) {
            const std::string output = target_ ? target_->name : std::string(kStdinName);
            s.report->Written(&output, dry, saveEncoding_, Corrected().Rows(), corrections);
        }
        if (!options_.quiet) {
            const char* const notWritten = dry ? " (provkörning: skrivs inte)" : "";
            PrintLine(s.info, path_ + ": " + std::to_string(corrections) + " rättningar, " +
                                  std::to_string(Corrected().Rows()) + " rader -> " + targetName + notWritten);
            if (errorList_ && errorListSaved)
                PrintLine(s.info, path_ + ": fellista -> " + errorList_->name + notWritten);
        }
        if (options_.media)
            for (int i = 0; i < media_.Count(); ++i) PrintLine(s.info, ToUtf8(media_.Line(i)));
        bool errorsLeft = false;
        if (sourceCheck && written_) {
            const CheckSummary before = sourceCheck->Finish(), after = written_->Finish();
            const std::string names[2] = {s.namedReport ? path_ : std::string(),
                                          s.namedReport ? targetName : std::string()};
            ReportCheck(s.info, *sourceCheck, before, written_->Rows(), after, names);
            if (s.report) s.report->Checked(*sourceCheck, before, written_->Rows(), after);
            errorsLeft = after.errors > 0;
        }
        Flush(s.info);
        if (!errorListSaved) return FileResult::Failed;
        return errorsLeft && options_.checkFails ? FileResult::ErrorsLeft : FileResult::Done;
    }

private:
    // An encoding that strict mode's choice may give (no save encoding asked for).
    static bool StrictAsciiOrAnsel(const Options& options, int encoding) {
        return options.strict && options.saveEncoding < 0 && (encoding == kEncAscii || encoding == kEncAnsel);
    }

    const std::string& path_;
    const Options& options_;
    const int saveEncoding_;
    bool writtenAscii_ = true;
    std::unique_ptr<Output> target_, errorList_;
    std::unique_ptr<WrittenCheck> written_;
    ChangeLog* watcher_ = nullptr;
    EncodingSink toStdout_;
    DiscardSink discard_;
    MemoryLineList media_;
};

// A pipe or a device gives its bytes once: they are read whole, and the
// guess and the mark are taken from them.
bool ReadOnce(const std::string& path, int& encoding, DecodedText& text, bool& mark, std::string& error) {
    const int fd = IsStdin(path) ? ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0) : OpenInputFile(path);
    if (fd < 0) {
        error = ReadErrorMessage(path, errno);
        return false;
    }
    std::string bytes;
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = ReadErrorMessage(path, errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (encoding < 0) encoding = GuessReadEncodingOfBytes(bytes);
    const std::string_view bom = Encoding(encoding).bom;
    mark = !bom.empty() && std::string_view(bytes).starts_with(bom);
    text = DecodeBytes(bytes, encoding);
    return true;
}

bool IsPipeOrDevice(const std::string& path) {
    if (IsStdin(path)) return true;
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

// The whole file read first, as the window reads it: a pipe cannot be read
// twice.
FileResult CorrectWhole(const std::string& path, const Options& options, const std::u16string& exeName,
                        const Streams& s, TerminalProgress& progress) {
    std::string error;
    // Read, as the open command does: its guess unless an encoding is given.
    int readEncoding = options.readEncoding;
    DecodedText source;
    bool mark = false;
    if (IsPipeOrDevice(path)) {
        if (!ReadOnce(path, readEncoding, source, mark, error)) {
            Message(s, error);
            return FileResult::Failed;
        }
    } else {
        if (readEncoding < 0) readEncoding = GuessReadEncoding(path);
        if (!ReadTextFile(path, readEncoding, source, error)) {
            Message(s, error);
            return FileResult::Failed;
        }
        if (options.check) mark = StartsWithMark(path, readEncoding);
    }
    const int nulRows = RowsWithNul(source.text, source.lines);
    const int badRows = UndecodableRows(source.replaced, source.lines);
    ViewLineList rows(std::move(source.lines));
    if (s.report) s.report->Read(readEncoding, rows.Count());
    if (!CheckKind(s, path, rows) || !CheckReadRows(s, path, nulRows, badRows, readEncoding, options))
        return FileResult::Failed;

    // The source as it was read, before the version steps may rewrite a row.
    // Its problems wait in a spool until the summary line is out.
    std::unique_ptr<CheckedRows> sourceCheck;
    const std::shared_ptr<CheckIds> ids = options.check ? SharedCheckIds() : nullptr;
    if (options.check) {
        sourceCheck = std::make_unique<CheckedRows>(CheckOptions{readEncoding, mark}, ids);
        for (int i = 0; i < rows.Count(); ++i) sourceCheck->AddLine(rows.Line(i));
    }

    HeaderVersion version(rows);
    VersionSteps(version, options);
    if (s.report) s.report->Version(ReportedVersion(options, version), options.strict);

    // With --check the corrected file is checked as it is written.
    std::unique_ptr<Outputs> out;
    int corrections = 0;
    // One correction into new outputs; those of an attempt before go unsaved.
    const auto attempt = [&](int encoding) -> std::optional<bool> {
        out.reset();
        out = std::make_unique<Outputs>(path, options, encoding, ids);
        if (!out->Start(s)) return std::nullopt;
        corrections = out->Pass(rows, exeName, progress);
        return out->WrittenAscii();
    };
    int saveEncoding = SaveEncoding(options, version);
    if (StrictChoiceOpen(options, version) && s.report) s.report->HoldChanges();
    if (StrictChoiceOpen(options, version)) saveEncoding = StrictSaveByWrittenText(IsAsciiText(source.text), attempt);
    else if (!attempt(saveEncoding)) saveEncoding = -1;
    if (saveEncoding < 0) return FileResult::Failed;
    // The source text is not needed any more.
    std::vector<std::u16string_view>().swap(rows.Views());
    std::u16string().swap(source.text);

    return out->Finish(s, corrections, sourceCheck.get());
}

// A plain file read block by block as the pass goes: its rows were counted
// beforehand, so the pass gets them exactly as from the whole file.
FileResult CorrectStreamed(const std::string& path, const FileSurvey& survey, const Options& options,
                           const std::u16string& exeName, const Streams& s, const Tuning& tuning,
                           TerminalProgress& progress) {
    if (s.report) s.report->Read(survey.encoding, static_cast<int>(survey.rows));
    if (survey.rows == 0) {
        ReportEmpty(s, path);
        return FileResult::Failed;
    }
    // One read of the file and its correction into new outputs; those of an
    // attempt before go unsaved. Strict mode's choice between ASCII and ANSEL
    // may read the file a second time.
    std::unique_ptr<Outputs> out;
    int corrections = 0;
    bool choiceOpen = false;
    int tried = -1;
    // With --check the source is checked as it is read (the first read), on
    // a thread of its own: the reading thread only copies the rows.
    std::unique_ptr<CheckedRows> sourceCheck;
    std::unique_ptr<RowsOnThread> sourceRows;
    const std::shared_ptr<CheckIds> ids = options.check ? SharedCheckIds() : nullptr;
    if (options.check) {
        sourceCheck = std::make_unique<CheckedRows>(
            CheckOptions{survey.encoding, StartsWithMark(path, survey.encoding)}, ids);
        sourceRows = std::make_unique<RowsOnThread>(*sourceCheck);
    }
    const auto attempt = [&](int encoding) -> std::optional<bool> {
        std::string error;
        out.reset();
        BlockReader reader(path, survey.encoding, tuning.blockBytes);
        if (!reader.Open(error)) {
            Message(s, error);
            return std::nullopt;
        }
        if (encoding < 0) reader.Check(sourceRows.get());
        std::unique_ptr<BlockSource> blocks;
        if (tuning.threads) blocks = std::make_unique<ReadAhead>(reader);
        else blocks = std::make_unique<DirectBlocks>(reader);
        BlockSource& source = *blocks;
        StreamedRows rows(source, static_cast<int>(survey.rows));
        if (!CheckKind(s, path, rows)) return std::nullopt;

        // The header steps read the first rows (and as far as the header row
        // they rewrite); those blocks stay until the pass has used them.
        HeaderVersion version(rows, [&rows](int index, std::u16string text) { rows.Rewrite(index, std::move(text)); });
        VersionSteps(version, options);
        rows.ReleaseBehind();
        if (encoding < 0 && s.report) s.report->Version(ReportedVersion(options, version), options.strict);
        if (encoding < 0) {
            // The first read: the encoding follows the version and the options.
            choiceOpen = StrictChoiceOpen(options, version);
            if (choiceOpen && s.report) s.report->HoldChanges();
            encoding = choiceOpen ? StrictSaveEncoding(kEncAscii, survey.ascii) : SaveEncoding(options, version);
        }
        tried = encoding;
        out = std::make_unique<Outputs>(path, options, encoding, ids);
        if (!out->Start(s)) return std::nullopt;
        corrections = out->Pass(rows, exeName, progress);
        if (!rows.Complete(survey.bytes)) {
            // Nothing is saved: the outputs' temporary files go away with them.
            Message(s, !source.Error().empty() ? source.Error()
                                               : "Kan inte läsa " + path + ": filen ändrades medan den lästes");
            return std::nullopt;
        }
        // Nothing is saved when the rows were read in the wrong encoding (unless it was given).
        if (!CheckReadRows(s, path, reader.NulRows(), reader.UndecodableRows(), survey.encoding, options))
            return std::nullopt;
        return out->WrittenAscii();
    };
    const std::optional<bool> ascii = attempt(-1);
    if (!ascii) return FileResult::Failed;
    if (sourceRows) sourceRows->Finish();
    // The choice made on the survey of the source, against the written text.
    if (choiceOpen && StrictSaveEncoding(kEncAscii, *ascii) != tried && !attempt(StrictSaveEncoding(kEncAscii, *ascii)))
        return FileResult::Failed;
    return out->Finish(s, corrections, sourceCheck.get());
}

}  // namespace

std::string Batch::Key(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : full.string();
}

std::string Batch::Claimant(const std::string& output) const {
    const auto it = claimed_.find(Key(output));
    return it == claimed_.end() ? std::string() : it->second;
}

void Batch::Claim(const std::string& output, const std::string& source) { claimed_.emplace(Key(output), source); }

FileResult CorrectFile(const std::string& path, const Options& options, const std::u16string& exeName, const Streams& s,
                       const Tuning& tuning) {
    // The bar shows once the work on this file has taken a second.
    TerminalProgress progress(s.progress && !options.quiet, path);
    if (tuning.stream && !IsStdin(path) && options.gedcomVersion != kVersion70) {
        FileSurvey survey;
        std::string error;
        if (!SurveyFile(path, options.readEncoding, survey, error)) {
            Message(s, error);
            return FileResult::Failed;
        }
        if (survey.regular) return CorrectStreamed(path, survey, options, exeName, s, tuning, progress);
    }
    return CorrectWhole(path, options, exeName, s, progress);
}

}  // namespace kvistra::cli
