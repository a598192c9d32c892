#include "Options.h"

#include <array>
#include <string_view>

#include "TextFile.h"
#include "Workflow.h"

namespace kvistra::cli {

namespace {

enum class Opt { ReadEncoding, SaveEncoding, GedcomVersion, Strict, ErrorList, Media, Stdout, Check, Locale, Version, Help };

struct OptionInfo {
    std::string_view name;
    Opt id;
    bool takesValue;
    std::string_view valueName;
    std::string_view help;
};

constexpr std::array<OptionInfo, 11> kOptions{{
    {"--read-encoding", Opt::ReadEncoding, true, "NAMN|auto",
     "Läs filen i denna kodning. auto (standard): \"UTF-8\" när filen är giltig\n"
     "UTF-8, \"UNICODE\" eller \"Big-endian\" vid ett UTF-16-märke, \"ANSEL\" när\n"
     "filhuvudet anger CHAR ANSEL och byten läses som ANSEL, annars \"okänd\"\n"
     "(windows-1252)."},
    {"--save-encoding", Opt::SaveEncoding, true, "NAMN",
     "Spara i denna kodning. Standard: efter filhuvudets version (5.5.1 ->\n"
     "\"UTF-8\", 5.5 -> \"ASCII\"), annars \"UTF-8\". \"ANSEL\" (Gedcoms egen\n"
     "teckenuppsättning) behåller å, ä och ö i en 5.5-fil."},
    {"--gedcom-version", Opt::GedcomVersion, true, "5.5|5.5.1",
     "Skriv om filhuvudets första \"2 VERS\"-rad vid eller efter GEDC-raden till\n"
     "denna version innan filen rättas."},
    {"--strict", Opt::Strict, false, "",
     "Strikt GEDCOM (förlustfri rättning): rätta också det som standarden inte\n"
     "tillåter utan att något du skrivit går förlorat (datum till GEDCOM-form,\n"
     "rader dit standarden placerar dem, rader som en fil måste ha)."},
    {"--errorlist", Opt::ErrorList, false, "",
     "Skriv också fellistan <namn>_Errorlist.txt (windows-1252) bredvid källfilen."},
    {"--media", Opt::Media, false, "", "Skriv ut medielistan (ägare;fil) efter sammanfattningen."},
    {"--stdout", Opt::Stdout, false, "",
     "Skriv den rättade filen till standard ut i stället för bredvid källfilen\n"
     "(en fil i taget; sammanfattningen går då till standard fel)."},
    {"--check", Opt::Check, false, "",
     "Kontrollera källfilen och den rättade filen mot Gedcom 5.5 / 5.5.1: efter\n"
     "sammanfattningen kommer problemen i var och en (under \"Källfil:\" och\n"
     "\"Rättad fil:\", en rad \"Rad N: fel: ...\" eller \"Rad N: varning: ...\" per\n"
     "problem) och sist en rad \"N fel, M varningar -> N' fel, M' varningar\".\n"
     "Den rättade filen kontrolleras så som den skrevs, i sparkodningen. Med\n"
     "--stdout går kontrollen till standard fel. Slutstatusen påverkas inte."},
    {"--locale", Opt::Locale, true, "NAMN",
     "Språkmiljö för datumtestet, till exempel sv_SE (standard: användarens)."},
    {"--version", Opt::Version, false, "", "Visa programmets version."},
    {"--help", Opt::Help, false, "", "Visa denna hjälp."},
}};

const OptionInfo* FindOption(std::string_view name) {
    for (const OptionInfo& o : kOptions)
        if (o.name == name) return &o;
    return nullptr;
}

// Applies one option with its value; returns a usage error or "".
std::string Apply(Options& o, Opt id, const std::string& value) {
    switch (id) {
        case Opt::ReadEncoding:
            if (value == "auto" || value == "AUTO") {
                o.readEncoding = -1;
                return {};
            }
            [[fallthrough]];
        case Opt::SaveEncoding: {
            const int e = FindEncoding(value);
            if (e < 0) return "okänd teckenkodning: " + value;
            (id == Opt::ReadEncoding ? o.readEncoding : o.saveEncoding) = e;
            return {};
        }
        case Opt::GedcomVersion:
            for (int v : {kVersion55, kVersion551})
                if (FromUtf8(value) == kVersionTexts[v]) {
                    o.gedcomVersion = v;
                    return {};
                }
            return "okänd Gedcom-version: " + value + " (5.5 eller 5.5.1)";
        case Opt::Strict: o.strict = true; break;
        case Opt::ErrorList: o.errorList = true; break;
        case Opt::Media: o.media = true; break;
        case Opt::Stdout: o.toStdout = true; break;
        case Opt::Check: o.check = true; break;
        case Opt::Locale: o.locale = value; break;
        case Opt::Version: o.version = true; break;
        case Opt::Help: o.help = true; break;
    }
    return {};
}

}  // namespace

ParseResult ParseArguments(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    auto fail = [&r](std::string message) {
        r.ok = false;
        r.error = std::move(message);
        return r;
    };
    bool optionsDone = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsDone || arg.size() < 2 || arg[0] != '-') {
            o.files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsDone = true;
            continue;
        }
        const std::size_t eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        const OptionInfo* info = FindOption(name);
        if (!info) return fail("okänd flagga: " + name);
        std::string value;
        if (info->takesValue) {
            if (eq != std::string::npos) {
                value = arg.substr(eq + 1);
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                return fail("flaggan " + name + " kräver ett värde");
            }
        } else if (eq != std::string::npos) {
            return fail("flaggan " + name + " tar inget värde");
        }
        if (std::string e = Apply(o, info->id, value); !e.empty()) return fail(e);
    }
    if (o.help || o.version) return r;
    if (o.files.empty()) return fail("ingen fil angiven");
    if (o.toStdout && o.files.size() > 1) return fail("--stdout kan bara användas med en fil");
    return r;
}

std::string HelpText() {
    std::string t =
        "Användning: kvistra-cli [flaggor] FIL...\n"
        "\n"
        "Rättar Gedcom-filer exporterade från Holger 8 precis som fönstret gör\n"
        "(läs, version från filhuvudet, rättning, spara) och sparar varje rättad fil\n"
        "bredvid källfilen som <namn>Corr_<kodning>.ged. En rad per fil:\n"
        "  <fil>: <rättningar> rättningar, <rader> rader -> <rättad fil>\n"
        "\n"
        "Flaggor:\n";
    for (const OptionInfo& o : kOptions) {
        std::string head = std::string("  ").append(o.name);
        if (o.takesValue) head.append(" ").append(o.valueName);
        t += head + "\n";
        std::string_view help = o.help;
        while (!help.empty()) {
            const std::size_t nl = help.find('\n');
            t.append("      ").append(help.substr(0, nl)).append("\n");
            help = nl == std::string_view::npos ? std::string_view{} : help.substr(nl + 1);
        }
    }
    t +=
        "\n"
        "Kodningar (skiftläge spelar ingen roll): okänd, ASCII, UTF-7, UTF-8, UNICODE,\n"
        "ANSI, Big-endian, ANSEL, samt utf8, utf-16le, utf-16be, cp1252, windows-1252,\n"
        "us-ascii, utf7, z39.47.\n"
        "\n"
        "Slutstatus: 0 när alla filer är klara, 1 när någon fil inte kunde läsas eller\n"
        "skrivas (de andra filerna görs ändå), 2 vid felaktig användning.\n";
    return t;
}

}  // namespace kvistra::cli
