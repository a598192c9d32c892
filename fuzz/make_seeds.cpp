// Writes the seeds of the version-resource target that no fixture holds: raw
// resources ("R" + bytes) and small PE files with and without a resource.
//   make_seeds <folder>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "PeImageBuilder.h"
#include "VersionResourceBuilder.h"

using namespace kvistra;

namespace {

void Write(const std::string& path, const std::vector<std::uint8_t>& bytes, const char* head = "") {
    std::ofstream out(path, std::ios::binary);
    out << head;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds <folder>\n");
        return 2;
    }
    const std::string dir = argv[1];
    VersionResourceLayout full;
    const auto [ms, ls] = PackVersion("1.0.0.10");
    full.fixed->fileVersionMS = ms;
    full.fixed->fileVersionLS = ls;
    full.tables.push_back({"041D04E4", {{"CompanyName", "Kvistra"}, {"FileVersion", "1.0.0.10"}, {"Comments", "åäö"}}});
    full.translations = std::vector<Translation>{{0x041D, 0x04E4}};
    VersionResourceLayout bare;
    bare.fixed.reset();
    bare.translations.reset();
    VersionResourceLayout emptyTable;
    emptyTable.translations = std::vector<Translation>{};

    int n = 0;
    for (const VersionResourceLayout* layout : {&full, &bare, &emptyTable}) {
        const std::vector<std::uint8_t> resource = BuildVersionResource(*layout);
        Write(dir + "/resource-" + std::to_string(n), resource, "R");
        for (bool plus : {true, false}) {
            test::PeImageOptions pe;
            pe.pe32Plus = plus;
            pe.versionResource = resource;
            Write(dir + "/pe-" + std::to_string(n) + (plus ? "-64" : "-32"), test::BuildPeImage(pe));
        }
        ++n;
    }
    test::PeImageOptions none;
    Write(dir + "/pe-without-version", test::BuildPeImage(none));
    none.withResourceSection = false;
    Write(dir + "/pe-without-resources", test::BuildPeImage(none));
    return 0;
}
