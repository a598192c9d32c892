#pragma once
// The correct chain's decisions, shared by the window and kvistra-cli: what a
// read file is (a GEDCOM file or not), the version named by the header's VERS
// rows, the header row that a version choice rewrites, the save encoding that
// follows the version, and strict mode's choice between ASCII and ANSEL made
// on the text the correction writes. The chain runs: read (textfile/), these
// steps, the engine's pass (TGedCom_Converts), save (textfile/).

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "LineList.h"

namespace kvistra {

constexpr int kVersion55 = 0;   // "5.5"
constexpr int kVersion551 = 1;  // "5.5.1"
inline constexpr std::u16string_view kVersionTexts[2] = {u"5.5", u"5.5.1"};
// "7.0": the file is corrected in strict mode as 5.5.1 and written as GEDCOM
// 7.0 (TGedCom_Converts::SetGedcom7), always in UTF-8, under the ending
// kGedcom7Ending.
constexpr int kVersion70 = 2;
inline constexpr std::u16string_view kVersion70Text = u"7.0";
// The version the pass corrects by for a version choice.
constexpr int PassVersion(int version) { return version == kVersion70 ? kVersion551 : version; }
// A version choice's text ("5.5", "5.5.1", "7.0").
constexpr std::u16string_view VersionText(int version) {
    return version == kVersion70 ? kVersion70Text : kVersionTexts[version == kVersion551 ? 1 : 0];
}

// Only the first eleven rows of a file are looked at for its version.
constexpr int kHeaderVersionRows = 11;

// The version a row names: a row containing "VERS" (letter case as written)
// whose text from its 7th character on, trimmed of blanks and control
// characters, is "5.5" (kVersion55) or "5.5.1" (kVersion551); -1 otherwise.
int VersionOfRow(std::u16string_view row);

// The header's version row (below) names GEDCOM 7.0 ("7.0", "7.0.x"): the
// file is a 7.0 file, which the chain corrects as 7.0 and writes as 7.0
// again (it has no way back to 5.5 or 5.5.1).
bool HeaderNames70(const LineSource& rows);
// The error-list text when a 7.0 file was corrected as 7.0 without 7.0
// being chosen, counted as one correction.
inline constexpr std::u16string_view kTakenAs70Text =
    u"Filhuvudet anger GEDCOM 7.0: filen rättad strikt och sparad som GEDCOM 7.0";

// The file's version row is the "2 VERS" row directly under the header's
// "1 GEDC" row, found by level and tag (the exporting program's own "2 VERS"
// under "1 SOUR" is not it). When it is one of rows 0..10 and names a version,
// select is called with that version.
void ReadVersionFromHeader(const LineSource& rows, const std::function<void(int)>& select);

// The row that a header row replacement changes: the row that aFind names by
// level and tag ("2 VERS") directly under the header's "1 GEDC" row (the
// header: the rows from "0 HEAD" to the next level-0 row); -1 when there is none.
int FindHeaderRow(const LineSource& rows, std::u16string_view aFind);

// What a read file is, by its first row that is not blank (a mark read as
// text, U+FEFF or "ï»¿", does not count): a GEDCOM file begins with a level-0
// row, "0 " and a tag or a cross-reference ("0 HEAD", "0 @I1@ INDI").
enum class SourceKind { Gedcom, Empty, NotGedcom };
SourceKind KindOfSource(const LineSource& rows);

// The rows in which the correction named the save encoding: the header's
// "1 CHAR" row whose text from the 8th character on is the entry text of
// encoding. A CHAR row of a record or at another level is the user's.
std::vector<int> CharRowsNaming(const LineSource& rows, int encoding);

// Such a row naming another encoding instead: its first 7 characters and the
// entry text of encoding.
std::u16string CharRowRenamed(std::u16string_view row, int encoding);

// The version row a choice writes: "2 VERS " and the version's text.
std::u16string VersionRow(int version);

// The save encoding that a version choice selects: UTF-8 for 5.5.1, ASCII for 5.5.
int SaveEncodingForVersion(int version);

// Strict mode keeps a 5.5 file's letters: when the version chose ASCII (the
// user named no save encoding) and the text holds characters that ASCII has
// not, the file is saved as ANSEL, GEDCOM's own character set, instead.
// Returns the encoding to save in.
int StrictSaveEncoding(int versionEncoding, bool asciiText);

// The error-list text of that choice, counted as one correction.
inline constexpr std::u16string_view kSavedAsAnselText =
    u"Sparad som ANSEL: ASCII kan inte hålla å, ä, ö och filens andra tecken";

// Every character of the text is an ASCII one (a mark at the start does not count).
bool IsAsciiText(std::u16string_view text);
// The same for a text in UTF-8.
bool IsAsciiBytes(std::string_view utf8);

// That choice made on the text the correction writes, rows it adds included
// (a submitter's name), not on the source alone. attempt corrects the file
// for a save encoding and returns whether every character it wrote is an
// ASCII one (nullopt when it failed); the first attempt follows the source's
// text, and a second one is made only when the written text tells otherwise
// (the written rows are the same for both encodings but the CHAR row).
// Returns the encoding of the last attempt, or -1 when an attempt failed.
int StrictSaveByWrittenText(bool sourceAscii, const std::function<std::optional<bool>(int encoding)>& attempt);

// Passes rows on to another list and notes whether every character of them
// is an ASCII one.
class AsciiWatchSink final : public LineSink {
public:
    explicit AsciiWatchSink(LineSink& to) : to_(to) {}
    void Clear() override {
        to_.Clear();
        ascii_ = true;
    }
    void AppendLine(std::u16string_view line) override;
    void Hide() override { to_.Hide(); }
    bool Discards() const override { return to_.Discards(); }
    bool Ascii() const { return ascii_; }

private:
    LineSink& to_;
    bool ascii_ = true;
};

// The version choice of one correction over rows held as views (a decoded
// file): nothing selected at first; every change of the selection rewrites
// the header's "2 VERS" row and sets the save encoding that follows it.
class HeaderVersion {
public:
    explicit HeaderVersion(ViewLineList& rows);
    // Over rows kept elsewhere (a file read as it goes): rewrite puts the new
    // text in place of one row, so that rows.Line(index) gives it from then on.
    using RowRewrite = std::function<void(int index, std::u16string text)>;
    HeaderVersion(const LineSource& rows, RowRewrite rewrite) : rows_(rows), rewrite_(std::move(rewrite)) {}
    HeaderVersion(const HeaderVersion&) = delete;
    HeaderVersion& operator=(const HeaderVersion&) = delete;

    int Selected() const { return selected_; }
    // kEncUtf8 or kEncAscii after a version was selected; -1 before.
    int SaveEncoding() const { return saveEncoding_; }

    // Selects a version as a click on the version group does; a selection
    // equal to the current one changes nothing. Returns true on a change.
    bool Select(int version);
    // The header's VERS rows select the version, as the correct command does.
    void ReadFromHeader();

private:
    const LineSource& rows_;
    RowRewrite rewrite_;
    std::deque<std::u16string> newRows_;  // text of rewritten views; a deque keeps it in place
    int selected_ = -1;
    int saveEncoding_ = -1;
};

}  // namespace kvistra
