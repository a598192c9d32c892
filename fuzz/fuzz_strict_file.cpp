// Convert_Gedcomfile in strict mode on arbitrary files, read as the batch
// program reads them, with one place row of lower-case letters put in
// (FileInput.h, the same inputs as fuzz_convert_file).
//
// Properties:
// - every corrected row is non-empty and holds no line break, and no text of
//   the error list holds one;
// - the result is the engine's count, and every input row was read;
// - written as GEDCOM 7.0 the same holds, and the trailer is the last row.

#include "FileInput.h"
#include "FuzzSupport.h"
#include "Gedcom_Convert.h"
#include "TextFile.h"

using namespace kvistra;
using namespace kvistra::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FileInput input(Bytes(data, size));
    const ViewLineList source(input.lines);

    TGedCom_Converts strict(u"kvistra-fuzz", "sv_SE");
    strict.SetStrict(true);
    MemoryLineList corrected, errors, media;
    NullProgress progress;
    const int result = strict.Convert_Gedcomfile(source, corrected, errors, media, progress, input.SaveFileType());
    FUZZ_CHECK(result == strict.CorrectCount(), std::to_string(result));
    FUZZ_CHECK(strict.RowCount() == source.Count(), std::to_string(strict.RowCount()));
    for (int i = 0; i < corrected.Count(); ++i) {
        const std::u16string_view row = corrected.Line(i);
        FUZZ_CHECK(!row.empty(), "an empty row in strict mode");
        FUZZ_CHECK(row.find_first_of(u"\r\n") == std::u16string_view::npos, Printable(row));
    }
    for (int i = 0; i < errors.Count(); ++i)
        FUZZ_CHECK(errors.Line(i).find_first_of(u"\r\n") == std::u16string_view::npos, Printable(errors.Line(i)));

    TGedCom_Converts seven(u"kvistra-fuzz", "sv_SE");
    seven.SetGedcom7(true);
    MemoryLineList written, sevenErrors, sevenMedia;
    const int sevenResult = seven.Convert_Gedcomfile(source, written, sevenErrors, sevenMedia, progress,
                                                     input.SaveFileType());
    FUZZ_CHECK(sevenResult == seven.CorrectCount(), std::to_string(sevenResult));
    FUZZ_CHECK(written.Count() > 0 && written.Line(written.Count() - 1) == u"0 TRLR", "no trailer last in 7.0");
    for (int i = 0; i < written.Count(); ++i) {
        const std::u16string_view row = written.Line(i);
        FUZZ_CHECK(!row.empty(), "an empty row in 7.0");
        FUZZ_CHECK(row.find_first_of(u"\r\n") == std::u16string_view::npos, Printable(row));
    }
    for (int i = 0; i < sevenErrors.Count(); ++i)
        FUZZ_CHECK(sevenErrors.Line(i).find_first_of(u"\r\n") == std::u16string_view::npos,
                   Printable(sevenErrors.Line(i)));
    return 0;
}
