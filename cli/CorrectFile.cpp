#include "CorrectFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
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
#include "RowReader.h"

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

// The options one file is corrected with, and whether it is a 7.0 file.
struct FileOptions {
    Options options;
    bool source70 = false;   // its header names 7.0
    bool implied70 = false;  // and 7.0 was not asked for
};

// A 7.0 file (its header names 7.0) is corrected as 7.0 and written as 7.0
// again, also when no version was asked for (a notice and the error list say
// so). Nothing writes it as 5.5 or 5.5.1, nor in another encoding than UTF-8:
// such a file is refused with a message (nullopt).
std::optional<FileOptions> OptionsForFile(const Streams& s, const std::string& path, const LineSource& rows,
                                          const Options& options) {
    FileOptions file{options};
    if (!HeaderNames70(rows)) return file;
    if (options.gedcomVersion >= 0 && options.gedcomVersion != kVersion70) {
        Message(s, path + ": filhuvudet anger GEDCOM 7.0, som inte kan skrivas om till " +
                       ToUtf8(VersionText(options.gedcomVersion)) + " (--gedcom-version 7.0 rättar filen som 7.0)");
        return std::nullopt;
    }
    if (options.saveEncoding >= 0 && options.saveEncoding != kEncUtf8) {
        Message(s, path + ": filhuvudet anger GEDCOM 7.0, som alltid sparas som UTF-8 (--save-encoding " +
                       ToUtf8(Encoding(options.saveEncoding).text) + " går inte med en 7.0-fil)");
        return std::nullopt;
    }
    file.source70 = true;
    file.implied70 = options.gedcomVersion != kVersion70;
    file.options.gedcomVersion = kVersion70;
    file.options.strict = true;
    if (file.implied70 && !options.quiet)
        PrintLine(s.messages, "kvistra-cli: " + path +
                                  ": filhuvudet anger GEDCOM 7.0; filen rättas strikt och sparas som GEDCOM 7.0");
    return file;
}

// The version steps of the correct command: a version chosen on the command
// line acts as a click on the version group, then the header's own VERS rows
// are read. A 7.0 file keeps its version row (the pass reads it as 5.5.1).
void VersionSteps(HeaderVersion& version, const FileOptions& file) {
    if (file.source70) return;
    if (file.options.gedcomVersion >= 0) version.Select(PassVersion(file.options.gedcomVersion));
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
    Outputs(const std::string& path, const FileOptions& file, int saveEncoding, std::shared_ptr<CheckIds> ids)
        : path_(path),
          options_(file.options),
          file_(file),
          saveEncoding_(saveEncoding),
          toStdout_(saveEncoding, nullptr) {
        const Options& options = file.options;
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
    // extensionTags: for 7.0, the source's extension tags found by a read
    // of their own (null: the pass reads them from rows first).
    int Pass(const LineSource& rows, const std::u16string& exeName, TerminalProgress& progress,
             const std::vector<std::u16string>* extensionTags = nullptr) {
        TGedCom_Converts engine(exeName, options_.locale);
        engine.SetStrict(options_.strict);
        engine.SetGedcom7(options_.gedcomVersion == kVersion70);
        engine.SetGedcom7Source(file_.source70);
        if (extensionTags) engine.SetExtensionTags(*extensionTags);
        engine.WatchRows(watcher_);
        const bool choice = StrictAsciiOrAnsel(options_, saveEncoding_);
        if (choice && saveEncoding_ == kEncAnsel) engine.SetFileNote(kSavedAsAnselText);
        if (file_.implied70) engine.SetFileNote(kTakenAs70Text, Rule::Gedcom7Input);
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
    const FileOptions& file_;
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

    const std::optional<FileOptions> file = OptionsForFile(s, path, rows, options);
    if (!file) return FileResult::Failed;
    const Options& taken = file->options;
    HeaderVersion version(rows);
    VersionSteps(version, *file);
    if (s.report) s.report->Version(ReportedVersion(taken, version), taken.strict);

    // With --check the corrected file is checked as it is written.
    std::unique_ptr<Outputs> out;
    int corrections = 0;
    // One correction into new outputs; those of an attempt before go unsaved.
    const auto attempt = [&](int encoding) -> std::optional<bool> {
        out.reset();
        out = std::make_unique<Outputs>(path, *file, encoding, ids);
        if (!out->Start(s)) return std::nullopt;
        corrections = out->Pass(rows, exeName, progress);
        return out->WrittenAscii();
    };
    int saveEncoding = SaveEncoding(taken, version);
    if (StrictChoiceOpen(taken, version) && s.report) s.report->HoldChanges();
    if (StrictChoiceOpen(taken, version)) saveEncoding = StrictSaveByWrittenText(IsAsciiText(source.text), attempt);
    else if (!attempt(saveEncoding)) saveEncoding = -1;
    if (saveEncoding < 0) return FileResult::Failed;
    // The source text is not needed any more.
    std::vector<std::u16string_view>().swap(rows.Views());
    std::u16string().swap(source.text);

    return out->Finish(s, corrections, sourceCheck.get());
}

// The blocks of a file as the pass takes them: read on a thread of their own
// a few blocks ahead, or when asked for.
std::unique_ptr<BlockSource> Blocks(BlockReader& reader, const Tuning& tuning) {
    if (tuning.threads) return std::make_unique<ReadAhead>(reader);
    return std::make_unique<DirectBlocks>(reader);
}

// An encoding in which a byte below 0x80 is that ASCII character and never
// part of another: rows read from its bytes as from its text
// (gedcom::ReadRow over bytes).
bool AsciiByBytes(int encoding) {
    return encoding == kEncUtf8 || encoding == kEncUnknown || encoding == kEncAnsi || encoding == kEncAscii;
}

// The tags of a file's rows, each looked at once: the rows are read from
// the bytes, and a tag of up to eight ASCII letters is known by its packed
// key, so that a row costs a few comparisons.
class TagScan {
public:
    explicit TagScan(int encoding) : encoding_(encoding) {}

    // (Inlined into the loop over the rows: nearly every row's tag was
    // seen before.)
    [[gnu::always_inline]] void Row(std::string_view row) {
        // The correction reads a row after its leading blanks; so does this.
        while (!row.empty() && (row[0] == ' ' || row[0] == '\t')) row.remove_prefix(1);
        const gedcom::RowRead r = gedcom::ReadRow<gedcom::kReadKey>(row);
        if (!r.Shaped()) return;
        if (r.key != 0) {
            std::uint64_t& seen = seen_[(r.key * 0x9E3779B97F4A7C15u) >> 56];
            if (seen == r.key) return;
            seen = r.key;
        }
        Tag(row, r);
    }
    std::vector<std::u16string> Tags() {
        std::sort(tags_.begin(), tags_.end());
        return std::move(tags_);
    }

private:
    // A tag not seen before (a tag with no key may have been).
    [[gnu::noinline]] void Tag(std::string_view row, const gedcom::RowRead& r) {
        if (r.key == 0 && !long_.insert(std::string(row.substr(r.tagAt, r.tagLength))).second) return;
        std::u16string text;
        if (r.key != 0) {
            text.assign(row.begin() + r.tagAt, row.begin() + r.tagAt + r.tagLength);
        } else {
            // Letters beyond ASCII: the row decoded (a tag's "Å" is one character).
            const std::u16string decoded = DecodeBytes(row, encoding_).text;
            text = gedcom::TagOf(decoded, gedcom::ReadRow<gedcom::kReadParts>(decoded));
        }
        std::u16string tag = TGedCom_Converts::KeptExtensionTag(text);
        if (!tag.empty() && std::find(tags_.begin(), tags_.end(), tag) == tags_.end()) tags_.push_back(std::move(tag));
    }

    const int encoding_;
    std::array<std::uint64_t, 256> seen_{};  // keys of tags looked at, by a hash of the key
    std::unordered_set<std::string> long_;   // tags with no key
    std::vector<std::u16string> tags_;
};

// The extension tags of such a file, read from its bytes a megabyte at a
// time: every row's tag (TagScan). A row longer than that is read by its
// first megabyte, where its level and tag stand. False when the file cannot
// be read.
bool ExtensionTagsOfBytes(const std::string& path, int encoding, std::vector<std::u16string>& tags,
                          std::string& error) {
    const int fd = OpenInputFile(path);
    if (fd < 0) {
        error = ReadErrorMessage(path, errno);
        return false;
    }
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    std::unique_ptr<char[]> buffer(new char[2 * kPiece]);
    TagScan scan(encoding);
    const auto isBreak = [](char c) { return c == '\r' || c == '\n'; };
    // The rows from..to, each ended by a CR, a LF or to (a CR LF at once).
    const auto rows = [&](const char* from, const char* const to) {
        while (from < to) {
            const char* const end = NextBreak(from, to);
            if (end > from) scan.Row(std::string_view(from, static_cast<std::size_t>(end - from)));
            from = end + 1;
            if (from < to && *end == '\r' && *from == '\n') ++from;
        }
    };
    std::size_t held = 0;  // the start of a row that goes on in the next piece
    bool first = true, inLongRow = false, ok = true;
    for (;;) {
        const ssize_t got = ReadFull(fd, buffer.get() + held, kPiece);
        if (got < 0) {
            error = ReadErrorMessage(path, errno);
            ok = false;
            break;
        }
        const bool last = static_cast<std::size_t>(got) < kPiece;
        const char* begin = buffer.get();
        const char* const end = begin + held + static_cast<std::size_t>(got);
        if (first && encoding == kEncUtf8 && std::string_view(begin, end).starts_with(Encoding(kEncUtf8).bom))
            begin += Encoding(kEncUtf8).bom.size();
        first = false;
        if (inLongRow) {  // the rest of a long row already read
            while (begin < end && !isBreak(*begin)) ++begin;
            inLongRow = begin == end && !last;
        }
        // Whole rows only: up to the last break (to the end at the end).
        const char* whole = end;
        if (!last)
            while (whole > begin && !isBreak(whole[-1])) --whole;
        rows(begin, whole);
        if (last) break;
        held = static_cast<std::size_t>(end - whole);
        if (held > kPiece) {
            scan.Row(std::string_view(whole, held));
            held = 0;
            inLongRow = true;
        }
        std::memmove(buffer.get(), whole, held);
    }
    ::close(fd);
    tags = scan.Tags();
    return ok;
}

// The extension tags that 7.0's header declares, read from the file before
// the pass (the pass reads it once, from the header on): from its bytes when
// the encoding lets them tell (ExtensionTagsOfBytes), else by a read of the
// rows of its own, block by block as the pass reads; the file is never held
// whole.
std::optional<std::vector<std::u16string>> ExtensionTagsOf(const std::string& path, const FileSurvey& survey,
                                                           const Tuning& tuning, const Streams& s) {
    std::string error;
    if (AsciiByBytes(survey.encoding)) {
        std::vector<std::u16string> tags;
        if (ExtensionTagsOfBytes(path, survey.encoding, tags, error)) return tags;
        Message(s, error);
        return std::nullopt;
    }
    BlockReader reader(path, survey.encoding, tuning.blockBytes);
    if (!reader.Open(error)) {
        Message(s, error);
        return std::nullopt;
    }
    const std::unique_ptr<BlockSource> blocks = Blocks(reader, tuning);
    StreamedRows rows(*blocks, static_cast<int>(survey.rows));
    rows.ReleaseBehind();
    std::vector<std::u16string> tags = TGedCom_Converts::KeptExtensionTags(rows);
    if (!blocks->Error().empty()) {
        Message(s, blocks->Error());
        return std::nullopt;
    }
    return tags;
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
    // The options for this file, once its header is read; for 7.0 the
    // extension tags its header declares.
    std::optional<FileOptions> file;
    std::optional<std::vector<std::u16string>> extensionTags;
    const auto attempt = [&](int encoding) -> std::optional<bool> {
        std::string error;
        out.reset();
        BlockReader reader(path, survey.encoding, tuning.blockBytes);
        if (!reader.Open(error)) {
            Message(s, error);
            return std::nullopt;
        }
        if (encoding < 0) reader.Check(sourceRows.get());
        const std::unique_ptr<BlockSource> blocks = Blocks(reader, tuning);
        BlockSource& source = *blocks;
        StreamedRows rows(source, static_cast<int>(survey.rows));
        if (!CheckKind(s, path, rows)) return std::nullopt;

        if (!file) file = OptionsForFile(s, path, rows, options);
        if (!file) return std::nullopt;
        const Options& taken = file->options;
        // The header steps read the first rows (and as far as the header row
        // they rewrite); those blocks stay until the pass has used them.
        HeaderVersion version(rows, [&rows](int index, std::u16string text) { rows.Rewrite(index, std::move(text)); });
        VersionSteps(version, *file);
        rows.ReleaseBehind();
        if (encoding < 0 && s.report) s.report->Version(ReportedVersion(taken, version), taken.strict);
        if (encoding < 0) {
            // The first read: the encoding follows the version and the options.
            choiceOpen = StrictChoiceOpen(taken, version);
            if (choiceOpen && s.report) s.report->HoldChanges();
            encoding = choiceOpen ? StrictSaveEncoding(kEncAscii, survey.ascii) : SaveEncoding(taken, version);
        }
        if (taken.gedcomVersion == kVersion70 && !extensionTags) {
            extensionTags = ExtensionTagsOf(path, survey, tuning, s);
            if (!extensionTags) return std::nullopt;
        }
        tried = encoding;
        out = std::make_unique<Outputs>(path, *file, encoding, ids);
        if (!out->Start(s)) return std::nullopt;
        corrections = out->Pass(rows, exeName, progress, extensionTags ? &*extensionTags : nullptr);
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
    if (tuning.stream && !IsStdin(path)) {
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
