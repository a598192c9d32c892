#pragma once
// What writing a 7.0 file from 5.5.1 rows needs beyond the 7.0 grammar
// (Gedcom7Schema.h, whose enumeration sets and calendars it reads): the
// media type of a media format or file ending, the language tag (BCP 47) of a
// 5.5.1 language name, the words that name a role, the type URIs of the
// identifiers 7.0 keeps in EXID, and the age words of 5.5.1.

#include <string>
#include <string_view>

namespace kvistra::gedcom7 {

using View = std::u16string_view;

// The version the header's "2 VERS" names.
inline constexpr View kVersion = u"7.0";

// The media type of a 5.5.1 media format ("jpg", "TIFF", "pdf") or of a file
// name's ending ("Åsa.JPG"), letter case ignored; empty when it is none known.
View MediaTypeOfFormat(View format);
View MediaTypeOfFile(View path);
// The media type of a file whose format is not known.
inline constexpr View kUnknownMediaType = u"application/octet-stream";

// The language tag of a 5.5.1 language name ("Swedish" -> "sv"), letter case
// ignored; empty when the name is none of 5.5.1's.
View LanguageTag(View name);

// An enumeration of 7.0, and the 5.5.1 values that name one of its values in
// other letters ("photo" -> "PHOTO", "birth" -> "BIRTH") or, for a role, in
// words ("Gudfar", "Witness").
enum class Enumeration { Medi, Pedi, Resn, NameType, Role };
// The 7.0 value for a 5.5.1 value, letter case ignored; empty when the value
// names none (it then becomes OTHER with the value as a PHRASE).
View EnumValue(Enumeration set, View value);

// The language tag of a 5.5.1 name's or place's romanized (ROMN) or
// phonetic (FONE) form by its TYPE ("romaji" -> "ja-Latn", "kana" ->
// "ja-hrkt"), letter case ignored; empty when the type is none of those the
// standard's migration notes name.
View TranslationLanguage(View tag, View type);
// The language tag of such a form whose type is not known: a romanized form
// is in Latin letters, a phonetic one in a script not known.
View TranslationLanguage(View tag);

// A 5.5.1 calendar escape ("@#DJULIAN@") as 7.0 writes the calendar
// ("JULIAN"); empty when 7.0 has no such calendar ("@#DROMAN@").
View CalendarOf(View escape);

// The base of the EXID type URIs of the 5.5.1 identifiers AFN, RFN and RIN.
inline constexpr View kAfnType = u"https://gedcom.io/terms/v7/AFN";
inline constexpr View kRfnType = u"https://gedcom.io/terms/v7/RFN";
inline constexpr View kRinType = u"https://gedcom.io/terms/v7/RIN";

// An age word of 5.5.1 ("CHILD", "INFANT", "STILLBORN") as a 7.0 age; empty
// when the value is no such word.
View AgeOfWord(View word);

// A part of a personal name (NPFX, GIVN, NICK, SPFX, SURN, NSFX).
bool IsNamePiece(View tag);

// A tag of 7.0's form: an extension tag ("_" and capitals, digits, "_").
bool IsExtensionTag(View tag);

// A tag that 7.0 does not take as it is written, as 7.0 writes it: a
// standard tag in small letters in capitals ("birt" -> "BIRT"), another
// program's tag as an extension tag ("WAND" -> "_WAND", "_tag" -> "_TAG",
// "_a-b" -> "_A_B"). Empty for a tag 7.0 takes, and for one of 5.5 / 5.5.1
// (the 7.0 writer maps those that 7.0 renames or drops).
std::u16string TagOf7(View tag);

// A cross-reference id that is not of 7.0's form ("@" capitals, digits and
// "_" "@") as 7.0 writes it: small letters in capitals, other characters as
// "_" ("@i-1@" -> "@I_1@"). Empty for an id 7.0 takes.
std::u16string XrefOf7(View xref);

}  // namespace kvistra::gedcom7
