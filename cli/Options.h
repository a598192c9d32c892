#pragma once
// The command line of kvistra-cli.

#include <string>
#include <vector>

namespace kvistra::cli {

struct Options {
    int readEncoding = -1;   // an encoding index; -1: the open command's guess
    int saveEncoding = -1;   // an encoding index; -1: follows the header's version
    int gedcomVersion = -1;  // kVersion55, kVersion551 or kVersion70 (strict implied); -1: as the header says
    bool errorList = false;
    bool media = false;
    bool toStdout = false;
    bool check = false;             // check the source and the corrected file
    bool checkFails = false;        // --check=fel: errors left in a corrected file give exit status 3
    bool dryRun = false;            // read, correct and check, write nothing
    bool quiet = false;             // no summary lines, notices or progress bar
    bool includeCorrected = false;  // also correct files named as our outputs
    std::string report;             // the JSON report's path; "-": standard output; empty: none
    bool strict = false;            // strict GEDCOM: lossless corrections beyond the default ones
    std::string locale;             // of the date test; empty: the user's
    bool help = false;
    bool version = false;
    std::vector<std::string> files;
};

struct ParseResult {
    bool ok = true;
    std::string error;  // a usage error, in Swedish
    Options options;
};

// The name that stands for standard input.
inline constexpr const char* kStdinName = "-";

// Parses the arguments after the program name. "--name VALUE" and
// "--name=VALUE" both work, as do the short forms ("-n", "-nq"); "--" ends the
// options; "-" is standard input, whose corrected file goes to standard output.
ParseResult ParseArguments(const std::vector<std::string>& args);

std::string HelpText();

}  // namespace kvistra::cli
