/*
 * Turns command-line words into an Options value and builds the help text, both from one table of
 * option entries. ParseArguments walks the words, looks each option up with FindOption or
 * FindShort, and hands its value to Apply, which sets fields and may return a usage error. Only
 * after every word is read does CheckTogether test how the options combine. A help or version
 * request skips that test. HelpText prints every table entry in table order with its value form
 * and its indented help lines.
 */
#include "Options.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "TextFile.h"
#include "CorrectChain.h"

namespace kvistra::cli {

namespace {

// One id per table entry; Apply switches on it, so a new option needs both a case there and a row
// in kOptions.
enum class Opt {
    ReadEncoding,
    SaveEncoding,
    GedcomVersion,
    Strict,
    ErrorList,
    Media,
    Stdout,
    Check,
    Report,
    DryRun,
    IncludeCorrected,
    Quiet,
    Locale,
    Version,
    Help
};

// Value needs a value, either after "=" or as the next word. CheckLevel takes only an attached
// "=fel" or nothing. Nothing rejects any "=".
enum class Takes { Nothing, Value, CheckLevel };

struct OptionInfo {
    std::string_view name;
    // Only the four options with a nonzero letter (n, q, V, h) can be given in a short group such
    // as "-nq".
    char shortName;  // 0: none
    Opt id;
    Takes takes;
    // Shown in the help only for Takes::Value entries.
    std::string_view valueName;
    std::string_view help;
};

// The value of --check=fel.
constexpr std::string_view kCheckFails = "fel";

// The array size must equal the number of rows. Lookups scan it in order and the help lists it in
// order.
constexpr std::array<OptionInfo, 15> kOptions{{
    {"--read-encoding", 0, Opt::ReadEncoding, Takes::Value, "NAMN|auto",
     "Läs filen i denna kodning. auto (standard): \"UTF-8\" när filen är giltig\n"
     "UTF-8, \"UNICODE\" eller \"Big-endian\" vid ett UTF-16-märke, \"ANSEL\" när\n"
     "filhuvudet anger CHAR ANSEL och byten läses som ANSEL, annars \"okänd\"\n"
     "(windows-1252)."},
    {"--save-encoding", 0, Opt::SaveEncoding, Takes::Value, "NAMN",
     "Spara i denna kodning. Standard: efter filhuvudets version (5.5.1 ->\n"
     "\"UTF-8\", 5.5 -> \"ASCII\"), annars \"UTF-8\". \"ANSEL\" (Gedcoms egen\n"
     "teckenuppsättning) behåller å, ä och ö i en 5.5-fil."},
    {"--gedcom-version", 0, Opt::GedcomVersion, Takes::Value, "5.5|5.5.1|7.0",
     "Skriv om filhuvudets första \"2 VERS\"-rad vid eller efter GEDC-raden till\n"
     "denna version innan filen rättas. 7.0: rätta strikt som 5.5.1 och skriv\n"
     "filen som GEDCOM 7.0 (alltid UTF-8) till <namn>Corr_GEDCOM7.ged; --strict\n"
     "behövs inte. En fil vars huvud anger 7.0 rättas och sparas alltid som\n"
     "GEDCOM 7.0."},
    {"--strict", 0, Opt::Strict, Takes::Nothing, "",
     "Strikt GEDCOM (förlustfri rättning): rätta också det som standarden inte\n"
     "tillåter utan att något du skrivit går förlorat (datum till GEDCOM-form,\n"
     "rader dit standarden placerar dem, rader som en fil måste ha)."},
    {"--errorlist", 0, Opt::ErrorList, Takes::Nothing, "",
     "Skriv också fellistan <namn>_Errorlist.txt (windows-1252) bredvid källfilen."},
    {"--media", 0, Opt::Media, Takes::Nothing, "", "Skriv ut medielistan (ägare;fil) efter sammanfattningen."},
    {"--stdout", 0, Opt::Stdout, Takes::Nothing, "",
     "Skriv den rättade filen till standard ut i stället för bredvid källfilen\n"
     "(en fil i taget; sammanfattningen går då till standard fel). FIL \"-\"\n"
     "(standard in) skrivs alltid till standard ut."},
    {"--check", 0, Opt::Check, Takes::CheckLevel, "",
     "Kontrollera källfilen och den rättade filen mot Gedcom 5.5 / 5.5.1 (mot\n"
     "Gedcom 7.0 när filhuvudet anger \"2 VERS 7.0\") medan filen läses: efter\n"
     "sammanfattningen kommer problemen i var och en (under \"Källfil:\" och\n"
     "\"Rättad fil:\", en rad \"Rad N: fel: ...\" eller\n"
     "\"Rad N: varning: ...\" per problem) och sist en rad\n"
     "\"N fel, M varningar -> N' fel, M' varningar\". Den rättade filen\n"
     "kontrolleras så som den skrevs, i sparkodningen. Med flera filer börjar\n"
     "varje rad med filens namn. Med --stdout går kontrollen till standard fel.\n"
     "--check=fel: fel som finns kvar i en rättad fil ger slutstatus 3."},
    {"--report", 0, Opt::Report, Takes::Value, "FIL.json|-",
     "Skriv en rapport i JSON för program (schemat finns i docs/corrections.md):\n"
     "för varje fil kodningar, version, utdatafil, rader och varje rättning med\n"
     "post, radnummer, regel, raden före och efter och personens namn; antal per\n"
     "regel; med --check problemen före och efter. \"-\": till standard ut."},
    {"--dry-run", 'n', Opt::DryRun, Takes::Nothing, "",
     "Provkörning: läs, rätta och (med --check) kontrollera, men skriv ingen fil;\n"
     "visa vad som skulle ha skrivits och var."},
    {"--include-corrected", 0, Opt::IncludeCorrected, Takes::Nothing, "",
     "Rätta också filer vars namn slutar som en rättad fil (Corr_<kodning>.ged);\n"
     "annars hoppas de över med en rad om saken."},
    {"--quiet", 'q', Opt::Quiet, Takes::Nothing, "",
     "Tyst: ingen sammanfattning, inga notiser och ingen förloppsindikator; fel,\n"
     "kontrollen och medielistan skrivs ändå."},
    {"--locale", 0, Opt::Locale, Takes::Value, "NAMN",
     "Språkmiljö för datumtestet, till exempel sv_SE (standard: användarens)."},
    {"--version", 'V', Opt::Version, Takes::Nothing, "", "Visa programmets version."},
    {"--help", 'h', Opt::Help, Takes::Nothing, "", "Visa denna hjälp."},
}};

// Matches the whole name, "--" included, so abbreviations such as "--rep" are unknown.
const OptionInfo* FindOption(std::string_view name) {
    for (const OptionInfo& o : kOptions)
        if (o.name == name) return &o;
    return nullptr;
}

// Entries without a letter are skipped, so a zero byte in a word never matches one.
const OptionInfo* FindShort(char c) {
    for (const OptionInfo& o : kOptions)
        if (o.shortName != 0 && o.shortName == c) return &o;
    return nullptr;
}

// Applies one option with its value; returns a usage error or "".
std::string Apply(Options& o, Opt id, const std::string& value) {
    // Returns "" on success. Only the encodings, the Gedcom version and an empty report name can
    // fail.
    switch (id) {
        case Opt::ReadEncoding:
            // Only these two spellings mean detection (-1). Any other case, such as "Auto", goes
            // on to FindEncoding.
            if (value == "auto" || value == "AUTO") {
                o.readEncoding = -1;
                return {};
            }
            // Any other read encoding is looked up exactly as a save encoding is.
            [[fallthrough]];
        case Opt::SaveEncoding: {
            const int e = FindEncoding(value);
            if (e < 0) return "okänd teckenkodning: " + value;
            (id == Opt::ReadEncoding ? o.readEncoding : o.saveEncoding) = e;
            return {};
        }
        case Opt::GedcomVersion:
            // The value is compared with each version's own text, so "5.5.1" matches only
            // kVersion551.
            for (int v : {kVersion55, kVersion551, kVersion70})
                if (FromUtf8(value) == VersionText(v)) {
                    o.gedcomVersion = v;
                    // 7.0 implies strict correction. Strict is only ever turned on here, never
                    // off.
                    o.strict = o.strict || v == kVersion70;
                    return {};
                }
            return "okänd Gedcom-version: " + value + " (5.5, 5.5.1 eller 7.0)";
        case Opt::Check:
            o.check = true;
            // Once any --check=fel is seen it stays set; a later plain --check does not clear it.
            o.checkFails = o.checkFails || value == kCheckFails;
            break;
        case Opt::Report:
            // Catches "--report=", which reaches here with an empty value.
            if (value.empty()) return "flaggan --report kräver ett filnamn eller -";
            o.report = value;
            break;
        case Opt::Strict: o.strict = true; break;
        case Opt::ErrorList: o.errorList = true; break;
        case Opt::Media: o.media = true; break;
        case Opt::Stdout: o.toStdout = true; break;
        case Opt::DryRun: o.dryRun = true; break;
        case Opt::IncludeCorrected: o.includeCorrected = true; break;
        case Opt::Quiet: o.quiet = true; break;
        // An empty locale ("--locale=") is accepted as given.
        case Opt::Locale: o.locale = value; break;
        case Opt::Version: o.version = true; break;
        case Opt::Help: o.help = true; break;
    }
    return {};
}

// The checks between options, once all are read.
std::string CheckTogether(const Options& o) {
    // The tests run in order and the first failure is the one reported.
    if (o.files.empty()) return "ingen fil angiven";
    // Only a save encoding that was given (zero or above) is tested, so leaving it unset with 7.0
    // passes.
    if (o.gedcomVersion == kVersion70 && o.saveEncoding >= 0 && o.saveEncoding != kEncUtf8)
        return "Gedcom 7.0 sparas alltid som UTF-8 (--save-encoding " + ToUtf8(Encoding(o.saveEncoding).text) +
               " går inte med --gedcom-version 7.0)";
    // Counts words exactly equal to kStdinName, so "-" given twice is refused below.
    const auto stdinCount = std::count(o.files.begin(), o.files.end(), std::string(kStdinName));
    if (stdinCount > 1) return "standard in (-) kan bara anges en gång";
    // For example, two files with --stdout fail. When both --stdout and "-" are given, the message
    // names --stdout.
    if ((o.toStdout || stdinCount > 0) && o.files.size() > 1)
        return std::string(o.toStdout ? "--stdout" : "standard in (-)") + " kan bara användas med en fil";
    if (stdinCount > 0 && o.errorList)
        return "--errorlist behöver en källfil att skriva fellistan bredvid, inte standard in (-)";
    // Both the report and the corrected file would share standard output.
    if (o.report == kStdinName && (o.toStdout || stdinCount > 0))
        return "--report - och den rättade filen kan inte båda gå till standard ut";
    return {};
}

}  // namespace

ParseResult ParseArguments(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    // Sets the error on r and returns a copy of it; each caller returns that copy at once.
    auto fail = [&r](std::string message) {
        r.ok = false;
        r.error = std::move(message);
        return r;
    };
    bool optionsDone = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" (standard input) and any word without a leading '-' are files, as is every
        // word after "--".
        if (optionsDone || arg.size() < 2 || arg[0] != '-') {
            o.files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsDone = true;
            continue;
        }
        // An empty value is passed and Apply's result is dropped; the cases for the four short
        // options never return an error.
        if (arg[1] != '-') {
            // Short options, several in one word ("-nq"); none of them takes a value.
            for (std::size_t k = 1; k < arg.size(); ++k) {
                const OptionInfo* info = FindShort(arg[k]);
                // Letters before an unknown one are already applied, as in "-nx", which sets dry
                // run and then fails on x.
                if (!info) return fail("okänd flagga: -" + arg.substr(k, 1));
                Apply(o, info->id, {});
            }
            continue;
        }
        // Without "=" the find gives npos, and substr then keeps the whole word as the name.
        const std::size_t eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        const OptionInfo* info = FindOption(name);
        if (!info) return fail("okänd flagga: " + name);
        std::string value;
        if (info->takes == Takes::Value) {
            if (eq != std::string::npos) {
                value = arg.substr(eq + 1);
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                return fail("flaggan " + name + " kräver ett värde");
            }
        } else if (eq != std::string::npos) {
            value = arg.substr(eq + 1);
            if (info->takes == Takes::Nothing) return fail("flaggan " + name + " tar inget värde");
            if (value != kCheckFails) return fail("okänt värde för " + name + ": " + value + " (bara =fel)");
        }
        if (std::string e = Apply(o, info->id, value); !e.empty()) return fail(e);
    }
    // "--help" or "--version" alone, with no files, therefore succeeds.
    if (o.help || o.version) return r;
    if (std::string e = CheckTogether(o); !e.empty()) return fail(e);
    return r;
}

// The fixed usage text, then each option, then encodings, exit statuses and examples.
std::string HelpText() {
    std::string t =
        "Användning: kvistra-cli [flaggor] FIL...\n"
        "\n"
        "Rättar Gedcom-filer exporterade från Holger 8 precis som fönstret gör\n"
        "(läs, version från filhuvudet, rättning, spara) och sparar varje rättad fil\n"
        "bredvid källfilen som <namn>Corr_<kodning>.ged. En rad per fil:\n"
        "  <fil>: <rättningar> rättningar, <rader> rader -> <rättad fil>\n"
        "FIL \"-\" är standard in; dess rättade fil går till standard ut. En fil vars\n"
        "namn redan är en rättad fils hoppas över, och av två filer som skulle få\n"
        "samma rättade fil rättas bara den första.\n"
        "\n"
        "Flaggor:\n";
    for (const OptionInfo& o : kOptions) {
        std::string head = "  ";
        // For example "  -n, --dry-run"; options without a letter start with their long name.
        if (o.shortName != 0) head.append("-").append(1, o.shortName).append(", ");
        head.append(o.name);
        if (o.takes == Takes::Value) head.append(" ").append(o.valueName);
        // --check shows its optional value as "--check[=fel]".
        if (o.takes == Takes::CheckLevel) head.append("[=").append(kCheckFails).append("]");
        t += head + "\n";
        std::string_view help = o.help;
        // Each line of the help text is indented six spaces. A text without a final newline ends
        // when find gives npos.
        while (!help.empty()) {
            const std::size_t nl = help.find('\n');
            t.append("      ").append(help.substr(0, nl)).append("\n");
            help = nl == std::string_view::npos ? std::string_view{} : help.substr(nl + 1);
        }
    }
    t += "\n"
         "Kodningar (skiftläge spelar ingen roll): okänd, ASCII, UTF-7, UTF-8, UNICODE,\n"
         "ANSI, Big-endian, ANSEL, samt utf8, utf-16le, utf-16be, cp1252, windows-1252,\n"
         "us-ascii, utf7, z39.47.\n"
         "\n"
         "Slutstatus:\n"
         "  0    alla filer är klara (också när egna rättade filer hoppades över)\n"
         "  1    någon fil kunde inte läsas eller skrivas, var tom, var ingen\n"
         "       GEDCOM-fil, lästes med NUL-tecken eller skulle skriva samma rättade\n"
         "       fil som en fil före den (de andra filerna görs ändå); eller standard\n"
         "       ut kunde inte skrivas\n"
         "  2    felaktig användning\n"
         "  3    med --check=fel: en rättad fil har fel kvar (och inget gav 1)\n"
         "  130  avbruten med Ctrl-C (SIGINT), 143 med SIGTERM: färdiga filer finns\n"
         "       kvar, inga tillfälliga filer\n"
         "  141  standard ut stängdes (till exempel av head)\n"
         "\n"
         "Exempel:\n"
         "  kvistra-cli *.ged\n"
         "      rättar alla exporter i mappen, var och en bredvid sig själv\n"
         "  kvistra-cli -n --check --report rapport.json Släkten.ged\n"
         "      visar vad som skulle ändras och vad som är kvar, utan att skriva filen\n"
         "  kvistra-cli - < Släkten.ged > Rättad.ged\n"
         "      rättar från standard in till standard ut\n";
    return t;
}

}  // namespace kvistra::cli
