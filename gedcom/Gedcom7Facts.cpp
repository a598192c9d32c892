#include "Gedcom7Facts.h"

#include <string>

#include <algorithm>
#include <iterator>

#include "Gedcom7Schema.h"
#include "GedcomSchema.h"

namespace kvistra::gedcom7 {

namespace {

struct Pair {
    View from, to;
};

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool SameIgnoringCase(View a, View b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return Lower(x) == Lower(y); });
}

template <std::size_t N>
View Find(const Pair (&table)[N], View key) {
    for (const Pair& p : table)
        if (SameIgnoringCase(p.from, key)) return p.to;
    return {};
}

// Media formats and file endings by their media type (IANA's names).
constexpr Pair kMediaTypes[] = {
    {u"jpg", u"image/jpeg"},
    {u"jpeg", u"image/jpeg"},
    {u"jpe", u"image/jpeg"},
    {u"tif", u"image/tiff"},
    {u"tiff", u"image/tiff"},
    {u"gif", u"image/gif"},
    {u"png", u"image/png"},
    {u"bmp", u"image/bmp"},
    {u"webp", u"image/webp"},
    {u"heic", u"image/heic"},
    {u"svg", u"image/svg+xml"},
    {u"pdf", u"application/pdf"},
    {u"rtf", u"application/rtf"},
    {u"doc", u"application/msword"},
    {u"docx", u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {u"txt", u"text/plain"},
    {u"htm", u"text/html"},
    {u"html", u"text/html"},
    {u"wav", u"audio/wav"},
    {u"mp3", u"audio/mpeg"},
    {u"mp4", u"video/mp4"},
    {u"mpg", u"video/mpeg"},
    {u"mpeg", u"video/mpeg"},
    {u"avi", u"video/x-msvideo"},
};

// The language names of 5.5.1 by their ISO 639 codes.
constexpr Pair kLanguages[] = {
    {u"Afrikaans", u"af"},   {u"Albanian", u"sq"},   {u"Amharic", u"am"},        {u"Anglo-Saxon", u"ang"},
    {u"Arabic", u"ar"},      {u"Armenian", u"hy"},   {u"Assamese", u"as"},       {u"Belorusian", u"be"},
    {u"Bengali", u"bn"},     {u"Braj", u"bra"},      {u"Bulgarian", u"bg"},      {u"Burmese", u"my"},
    {u"Cantonese", u"yue"},  {u"Catalan", u"ca"},    {u"Catalan_Spn", u"ca-ES"}, {u"Church-Slavic", u"cu"},
    {u"Czech", u"cs"},       {u"Danish", u"da"},     {u"Dogri", u"doi"},         {u"Dutch", u"nl"},
    {u"English", u"en"},     {u"Esperanto", u"eo"},  {u"Estonian", u"et"},       {u"Faroese", u"fo"},
    {u"Finnish", u"fi"},     {u"French", u"fr"},     {u"Georgian", u"ka"},       {u"German", u"de"},
    {u"Greek", u"el"},       {u"Gujarati", u"gu"},   {u"Hawaiian", u"haw"},      {u"Hebrew", u"he"},
    {u"Hindi", u"hi"},       {u"Hungarian", u"hu"},  {u"Icelandic", u"is"},      {u"Indonesian", u"id"},
    {u"Italian", u"it"},     {u"Japanese", u"ja"},   {u"Kannada", u"kn"},        {u"Khmer", u"km"},
    {u"Konkani", u"kok"},    {u"Korean", u"ko"},     {u"Lahnda", u"lah"},        {u"Lao", u"lo"},
    {u"Latvian", u"lv"},     {u"Lithuanian", u"lt"}, {u"Macedonian", u"mk"},     {u"Maithili", u"mai"},
    {u"Malayalam", u"ml"},   {u"Mandrin", u"cmn"},   {u"Manipuri", u"mni"},      {u"Marathi", u"mr"},
    {u"Mewari", u"mtr"},     {u"Navaho", u"nv"},     {u"Nepali", u"ne"},         {u"Norwegian", u"no"},
    {u"Oriya", u"or"},       {u"Pali", u"pi"},       {u"Panjabi", u"pa"},        {u"Persian", u"fa"},
    {u"Polish", u"pl"},      {u"Portuguese", u"pt"}, {u"Prakrit", u"pra"},       {u"Pusto", u"ps"},
    {u"Rajasthani", u"raj"}, {u"Romanian", u"ro"},   {u"Russian", u"ru"},        {u"Sanskrit", u"sa"},
    {u"Serb", u"sr"},        {u"Serbo_Croa", u"sh"}, {u"Slovak", u"sk"},         {u"Slovene", u"sl"},
    {u"Spanish", u"es"},     {u"Swedish", u"sv"},    {u"Tagalog", u"tl"},        {u"Tamil", u"ta"},
    {u"Telugu", u"te"},      {u"Thai", u"th"},       {u"Tibetan", u"bo"},        {u"Turkish", u"tr"},
    {u"Ukrainian", u"uk"},   {u"Urdu", u"ur"},       {u"Vietnamese", u"vi"},     {u"Wendic", u"wen"},
    {u"Yiddish", u"yi"},
};

// A relation's words, English and Swedish, by the role they name.
constexpr Pair kRoleWords[] = {
    {u"Child", u"CHIL"},
    {u"Barn", u"CHIL"},
    {u"Clergyman", u"CLERGY"},
    {u"Präst", u"CLERGY"},
    {u"Father", u"FATH"},
    {u"Far", u"FATH"},
    {u"Fader", u"FATH"},
    {u"Friend", u"FRIEND"},
    {u"Vän", u"FRIEND"},
    {u"Godparent", u"GODP"},
    {u"Godfather", u"GODP"},
    {u"Godmother", u"GODP"},
    {u"Fadder", u"GODP"},
    {u"Gudfar", u"GODP"},
    {u"Gudmor", u"GODP"},
    {u"Husband", u"HUSB"},
    {u"Make", u"HUSB"},
    {u"Mother", u"MOTH"},
    {u"Mor", u"MOTH"},
    {u"Moder", u"MOTH"},
    {u"Neighbor", u"NGHBR"},
    {u"Neighbour", u"NGHBR"},
    {u"Granne", u"NGHBR"},
    {u"Officiator", u"OFFICIATOR"},
    {u"Förrättare", u"OFFICIATOR"},
    {u"Parent", u"PARENT"},
    {u"Förälder", u"PARENT"},
    {u"Spouse", u"SPOU"},
    {u"Wife", u"WIFE"},
    {u"Hustru", u"WIFE"},
    {u"Maka", u"WIFE"},
    {u"Witness", u"WITN"},
    {u"Vittne", u"WITN"},
};

// The types of romanized and phonetic forms by their language tags (the
// standard's notes on migrating from 5.5.1).
constexpr Pair kRomnTypes[] = {
    {u"pinyin", u"und-Latn-pinyin"},
    {u"romaji", u"ja-Latn"},
    {u"wadegiles", u"zh-Latn-wadegile"},
};
constexpr Pair kFoneTypes[] = {
    {u"hangul", u"ko-hang"},
    {u"kana", u"ja-hrkt"},
};

constexpr Pair kAgeWords[] = {{u"CHILD", u"< 8y"}, {u"INFANT", u"< 1y"}, {u"STILLBORN", u"0y"}};

}  // namespace

View MediaTypeOfFormat(View format) { return Find(kMediaTypes, format); }

View MediaTypeOfFile(View path) {
    const std::size_t dot = path.rfind(u'.');
    if (dot == View::npos) return {};
    const View ending = path.substr(dot + 1);
    if (ending.find_first_of(u"/\\") != View::npos) return {};
    return MediaTypeOfFormat(ending);
}

View LanguageTag(View name) { return Find(kLanguages, name); }

View EnumValue(Enumeration set, View value) {
    // The structure type whose enumeration set it is.
    static constexpr View kTypes[] = {u"MEDI", u"PEDI", u"RESN", u"NAME-TYPE", u"ROLE"};
    const gedcom::v7::StructureId type = gedcom::v7::FindStructure(kTypes[static_cast<int>(set)]);
    if (type != gedcom::v7::kNoStructure) {
        View values = gedcom::v7::EnumValues(gedcom::v7::Structure(type).enumSet);
        while (!values.empty()) {
            const std::size_t blank = values.find(u' ');
            const View v = values.substr(0, blank);
            if (SameIgnoringCase(v, value)) return v;
            values = blank == View::npos ? View() : values.substr(blank + 1);
        }
    }
    return set == Enumeration::Role ? Find(kRoleWords, value) : View();
}

View CalendarOf(View escape) {
    // "@#DFRENCH R@" names the calendar FRENCH_R.
    if (escape.size() < 5 || !escape.starts_with(u"@#D") || !escape.ends_with(u'@')) return {};
    std::u16string name(escape.substr(3, escape.size() - 4));
    std::replace(name.begin(), name.end(), u' ', u'_');
    const gedcom::v7::CalendarDef* calendar = gedcom::v7::FindCalendar(name);
    return calendar != nullptr ? calendar->name : View();
}

View TranslationLanguage(View tag, View type) {
    return tag == u"ROMN" ? Find(kRomnTypes, type) : tag == u"FONE" ? Find(kFoneTypes, type) : View();
}

View TranslationLanguage(View tag) { return tag == u"ROMN" ? u"und-Latn" : u"und"; }

bool IsNamePiece(View tag) {
    static constexpr View kPieces[] = {u"NPFX", u"GIVN", u"NICK", u"SPFX", u"SURN", u"NSFX"};
    return std::find(std::begin(kPieces), std::end(kPieces), tag) != std::end(kPieces);
}

View AgeOfWord(View word) { return Find(kAgeWords, word); }

bool IsExtensionTag(View tag) {
    if (tag.size() < 2 || tag[0] != u'_') return false;
    return std::all_of(tag.begin() + 1, tag.end(),
                       [](char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_'; });
}

namespace {

bool IsTagChar(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_'; }

// The text in capitals, every character that is no capital, digit or "_" as "_".
std::u16string TagChars(View text) {
    std::u16string out(text);
    for (char16_t& c : out) {
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
        if (!IsTagChar(c)) c = u'_';
    }
    return out;
}

bool IsStandard(View tag) {
    return gedcom::Schema::Get().Find(tag) != gedcom::kNoTag || gedcom::v7::IsStandardTag(tag);
}

}  // namespace

std::u16string TagOf7(View tag) {
    if (tag.empty() || IsExtensionTag(tag) || IsStandard(tag)) return {};
    std::u16string out = TagChars(tag);
    if (!out.starts_with(u'_') && !IsStandard(out)) out.insert(0, 1, u'_');
    return out.size() < 2 || out == tag ? std::u16string() : out;
}

std::u16string XrefOf7(View xref) {
    if (xref.size() < 3 || xref.front() != u'@' || xref.back() != u'@') return {};
    const View id = xref.substr(1, xref.size() - 2);
    if (std::all_of(id.begin(), id.end(), IsTagChar)) return {};
    std::u16string out(u"@");
    out.append(TagChars(id)).push_back(u'@');
    return out;
}

}  // namespace kvistra::gedcom7
