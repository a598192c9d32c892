// Convert_Gedcomfile in strict mode on arbitrary files, read as the batch
// program reads them, with one place row of lower-case letters put in
// (FileInput.h, the same inputs as fuzz_convert_file).
//
// Properties:
// - every corrected row is non-empty and holds no line break, and no text of
//   the error list holds one;
// - the result is the engine's count, and every input row was read.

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
    return 0;
}
