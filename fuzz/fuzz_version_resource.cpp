// The version-resource reader on arbitrary bytes. An input that starts with
// "R" is the rest as a resource itself; any other input is a program file
// (PE or ELF) in which the reader looks for its resource.
//
// Properties: it never crashes and raises nothing but its OS-error
// exception; a found resource is copied whole when it lies inside the
// file, and the copy fails with a reason when it does not; a
// queried value lies inside the resource; a fixed block has its signature; a
// translation table has at least one pair.

#include <algorithm>
#include <exception>

#include "ExecutableResource.h"
#include "FileVersions.h"
#include "FuzzSupport.h"
#include "OsError.h"
#include "VersionResource.h"

using namespace kvistra;
using namespace kvistra::fuzz;

namespace {

void CheckResource(const VersionResource& r) {
    const auto bytes = r.Bytes();
    for (std::string_view path : {"\\", "\\VarFileInfo\\Translation", "\\StringFileInfo", "\\\\x\\\\"}) {
        if (const auto v = r.QueryValue(path)) {
            if (!v->empty())
                FUZZ_CHECK(v->data() >= bytes.data() && v->data() + v->size() <= bytes.data() + bytes.size(),
                           std::string("value outside the resource: ") + std::string(path));
        }
    }
    if (const auto fixed = r.Fixed()) FUZZ_CHECK(fixed->signature == FixedFileInfo::kSignature, "signature");
    if (const auto t = r.Translations()) {
        FUZZ_CHECK(!t->empty(), "empty translation table");
        for (const char* key : {"FileVersion", "CompanyName", "Comments"})
            (void)r.String("\\StringFileInfo\\" + VersionResource::TableName(t->front()) + "\\" + key);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = Bytes(data, size);
    if (!bytes.empty() && bytes[0] == 'R') {
        CheckResource(VersionResource(std::vector<std::uint8_t>(data + 1, data + size)));
        (void)TFileVersion::GetFileVersionToFloat(bytes.substr(1, 64));
        return 0;
    }

    const MemoryFile file(bytes);
    const ResourceLocation where = LocateVersionResource(file.path());
    if (where.size > 0) {
        // The size step reports what the file declares; the copy step reads
        // it whole or fails.
        std::vector<std::uint8_t> copy;
        int error = 0;
        const bool inside = where.offset <= size && where.size <= size - where.offset;
        const bool copied = CopyVersionResource(file.path(), where, copy, error);
        const std::string at = "resource at " + std::to_string(where.offset) + " + " + std::to_string(where.size) +
                               " in a file of " + std::to_string(size);
        FUZZ_CHECK(copied == inside, at + (copied ? ": copied" : ": not copied, error " + std::to_string(error)));
        if (copied) {
            FUZZ_CHECK(copy.size() == where.size && std::equal(copy.begin(), copy.end(), data + where.offset),
                       at + ": copy differs");
            CheckResource(VersionResource(std::move(copy)));
        } else {
            FUZZ_CHECK(error != 0, at + ": failed copy without a reason");
        }
    }
    try {
        (void)TFileVersion::GetFileVersion(file.path());
        (void)TFileVersion::GetFileVersionInt(file.path());
        (void)TFileVersion::GetFileNameVersionToFloat(file.path());
        TStringList items;
        (void)TFileVersion::GetVersionInformation(file.path(), items, [](const std::string&, const std::string&) {});
        (void)TFileVersion::GetFileInformation(file.path(), TInfo::tiFileVer);
    } catch (const EOSError&) {
        // the reader's way of saying that the file has no readable resource
    }
    return 0;
}
