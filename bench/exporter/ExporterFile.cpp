#include "ExporterFile.h"

#include <string>

namespace kvistra::bench {

namespace {

// Date values as the exporter leaves them; the corrector keeps what reads as
// a date and cuts the rest.
constexpr std::u16string_view kDates[] = {
    u"12 OCT 1850", u"1850",       u"ca 1850", u"ABT 1850", u"3 MAY 1851", u"1850?",
    u"-",           u"12.10.1850", u"Döpt",    u"BEF 1852", u"AFT 1849",   u"12 okt 1850",
};
constexpr std::u16string_view kGiven[] = {u"Karl", u"Anna", u"Per", u"Märta", u"Olof", u"Brita", u"Erik", u"Kerstin"};
constexpr std::u16string_view kSurnames[] = {u"Svensson", u"Persdotter", u"Andersson", u"Ersdotter"};

class Writer {
public:
    explicit Writer(LineSink& out) : out_(out) {}
    Writer& operator<<(std::u16string_view s) {
        row_ += s;
        return *this;
    }
    Writer& operator<<(long n) {
        const std::string d = std::to_string(n);
        row_.append(d.begin(), d.end());
        return *this;
    }
    void End() {
        out_.AppendLine(row_);
        row_.clear();
    }

private:
    LineSink& out_;
    std::u16string row_;
};

void Header(Writer& w, std::u16string_view version) {
    for (std::u16string_view r :
         {u"0 HEAD", u"1 SOUR HOLGER", u"2 VERS 8.0", u"2 NAME Holger", u"1 DATE 15 MAR 2024", u"1 GEDC"})
        (w << r).End();
    (w << u"2 VERS " << version).End();
    for (std::u16string_view r :
         {u"2 FORM Lineage-Linked", u"1 CHAR ANSEL", u"0 @S1@ SUBM", u"1 NAME Holger", u"1 COMM holger@example.se"})
        (w << r).End();
}

void Event(Writer& w, std::u16string_view tag, long i, int k) {
    (w << u"1 " << tag).End();
    (w << u"2 DATE " << kDates[static_cast<std::size_t>(i + k) % std::size(kDates)]).End();
    if (k % 2 == 0) (w << u"2 PLAC Stora Tuna, Kopparberg").End();
}

// Person i (from 1): in family (i - 1) / 4 + 1 the first two are the parents,
// the other two the children.
void Person(Writer& w, long i) {
    const long fam = (i - 1) / 4 + 1;
    const bool parent = (i - 1) % 4 < 2;
    const bool man = (i - 1) % 2 == 0;
    (w << u"0 @I" << i << u"@ INDI").End();
    (w << u"1 NAME " << kGiven[static_cast<std::size_t>(i) % std::size(kGiven)] << (i % 10 == 0 ? u"?" : u"") << u" /"
       << kSurnames[static_cast<std::size_t>(i) % std::size(kSurnames)] << u"/")
        .End();
    if (i % 7 == 0) (w << u"2 FORE Kalle").End();
    (w << u"1 SEX " << (man ? u"M" : u"F")).End();
    Event(w, u"BIRT", i, 0);
    Event(w, u"CHR", i, 1);
    (w << u"1 _HDC " << i % 9).End();
    (w << u"1 OCCU Bonde").End();
    if (i % 3 == 0) {
        (w << u"1 REMA Flyttade till Amerika").End();
        (w << u"1 PARI Stora Tuna").End();
    }
    if (i % 5 == 0) {
        (w << u"1 EVEN").End();
        (w << u"2 TYPE Flyttning").End();
        (w << u"2 DATE 1880").End();
    }
    if (i % 4 == 0) {
        (w << u"1 OBJE").End();
        (w << u"2 FORM jpg").End();
        (w << u"2 FILE C:\\Bilder\\I" << i << u".jpg").End();
        (w << u"2 TITL").End();
    }
    if (i % 2 == 0) {
        Event(w, u"DEAT", i, 2);
        (w << u"1 BURI").End();
        (w << u"1 _H8S 1").End();
    }
    (w << u"1 NOTE Hon skrev:").End();
    (w << u"2 CONT").End();
    (w << u"2 CONT mer text om resan").End();
    (w << (parent ? u"1 FAMS @F" : u"1 FAMC @F") << fam << u"@").End();
}

void Family(Writer& w, long f) {
    const long first = (f - 1) * 4 + 1;
    (w << u"0 @F" << f << u"@ FAM").End();
    (w << u"1 HUSB @I" << first << u"@").End();
    (w << u"1 WIFE @I" << first + 1 << u"@").End();
    (w << u"1 CHIL @I" << first + 2 << u"@").End();
    (w << u"1 CHIL @I" << first + 3 << u"@").End();
    (w << u"1 ENGA").End();
    (w << u"1 MARR").End();
    (w << u"2 DATE " << kDates[static_cast<std::size_t>(f) % std::size(kDates)]).End();
    (w << u"2 TYPE").End();
    (w << u"1 _HDS x").End();
}

}  // namespace

void WriteExporterFile(LineSink& out, int persons, std::u16string_view version) {
    Writer w(out);
    Header(w, version);
    for (long i = 1; i <= persons; ++i) Person(w, i);
    for (long f = 1; f <= (persons + 3) / 4; ++f) Family(w, f);
    (w << u"0 TRLR").End();
}

}  // namespace kvistra::bench
