// Writes the generated exporter-style file to disk (UTF-8, CR LF rows), so
// that scripts can run both an older and a newer kvistra-cli over it:
//
//   kvistra_write_export FILE PERSONS 5.5|5.5.1
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Encodings.h"
#include "ExporterFile.h"

int main(int argc, char** argv) {
    const int persons = argc == 4 ? std::atoi(argv[2]) : 0;
    const std::string version = argc == 4 ? argv[3] : "";
    if (persons <= 0 || (version != "5.5" && version != "5.5.1")) {
        std::fprintf(stderr, "usage: %s FILE PERSONS 5.5|5.5.1\n", argv[0]);
        return 2;
    }
    kvistra::MemoryLineList file;
    kvistra::bench::WriteExporterFile(file, persons, kvistra::FromUtf8(version));
    const std::string bytes = kvistra::ToUtf8(file.Joined(u"\r\n"));
    std::FILE* f = std::fopen(argv[1], "wb");
    const bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (!f || std::fclose(f) != 0 || !ok) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
