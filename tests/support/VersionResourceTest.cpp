// The VS_VERSIONINFO reader and writer on resource blobs.

#include <gtest/gtest.h>

#include "VersionResource.h"
#include "VersionResourceBuilder.h"

namespace kvistra {
namespace {

VersionResourceLayout SwedishSpec() {
    VersionResourceLayout layout;
    std::tie(layout.fixed->fileVersionMS, layout.fixed->fileVersionLS) = PackVersion("1.0.0.10");
    layout.tables = {{"041D04E4", {{"FileVersion", "1.0.0.10"}, {"Comments", "Rättar filer"}, {"Empty", ""}}},
                     {"040904B0", {{"FileVersion", "9.9.9.9"}}}};
    layout.translations = std::vector<Translation>{{0x041D, 0x04E4}, {0x0409, 0x04B0}};
    return layout;
}

TEST(VersionResourceLayout, WritesTheRootBlockAsWindowsDoes) {
    const auto bytes = BuildVersionResource(SwedishSpec());
    ASSERT_GE(bytes.size(), 40u + FixedFileInfo::kSize);
    EXPECT_EQ(bytes[0] | (bytes[1] << 8), static_cast<int>(bytes.size()));  // wLength covers the whole resource
    EXPECT_EQ(bytes[2] | (bytes[3] << 8), 52);                              // wValueLength: the fixed block
    EXPECT_EQ(bytes[4] | (bytes[5] << 8), 0);                               // binary
    const std::u16string key = u"VS_VERSION_INFO";
    for (std::size_t i = 0; i < key.size(); ++i) EXPECT_EQ(bytes[6 + 2 * i], key[i]) << i;
    // 6 header bytes + 32 key bytes = 38, padded to 40, where the signature starts.
    EXPECT_EQ(bytes[40], 0xBD);
    EXPECT_EQ(bytes[41], 0x04);
    EXPECT_EQ(bytes[42], 0xEF);
    EXPECT_EQ(bytes[43], 0xFE);
    EXPECT_EQ(bytes.size() % 4, 0u);
}

TEST(VersionResourceQuery, AnswersThePathsOfTheVersionApi) {
    const VersionResource r(BuildVersionResource(SwedishSpec()));
    const auto fixed = r.Fixed();
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->fileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->fileVersionLS, 0x0000000Au);

    const auto translations = r.Translations();
    ASSERT_TRUE(translations);
    ASSERT_EQ(translations->size(), 2u);
    EXPECT_EQ(VersionResource::TableName(translations->front()), "041D04E4");
    EXPECT_EQ(VersionResource::TableName({0x9, 0x4B0}), "000904B0");

    struct Case {
        const char* path;
        std::optional<std::string> value;
    };
    const Case cases[] = {
        {"\\StringFileInfo\\041D04E4\\FileVersion", "1.0.0.10"},
        {"\\StringFileInfo\\040904B0\\FileVersion", "9.9.9.9"},
        {"\\StringFileInfo\\041D04E4\\Comments", "Rättar filer"},
        {"\\StringFileInfo\\041d04e4\\COMMENTS", "Rättar filer"},  // keys ignore letter case
        {"\\StringFileInfo\\041D04E4\\Comments\\", "Rättar filer"},
        {"\\StringFileInfo\\041D04E4\\Empty", ""},  // present, empty
        {"\\StringFileInfo\\041D04E4\\Author", std::nullopt},
        {"\\StringFileInfo\\041D04E4\\Comment", std::nullopt},  // no prefix matches
        {"\\StringFileInfo\\00000000\\FileVersion", std::nullopt},
        {"\\Nothing\\Here", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(r.String(c.path), c.value) << c.path;
}

TEST(VersionResourceQuery, MissingPartsAreNotFound) {
    VersionResourceLayout layout = SwedishSpec();
    layout.fixed.reset();
    layout.translations.reset();
    const VersionResource withoutBoth(BuildVersionResource(layout));
    EXPECT_FALSE(withoutBoth.Fixed());
    EXPECT_FALSE(withoutBoth.Translations());
    EXPECT_EQ(withoutBoth.String("\\StringFileInfo\\041D04E4\\FileVersion"), "1.0.0.10");

    layout.translations = std::vector<Translation>{};
    EXPECT_FALSE(VersionResource(BuildVersionResource(layout)).Translations()) << "a table without pairs";
}

TEST(VersionResourceQuery, CutOrDamagedResourcesAnswerNothingAndDoNotReadPastTheEnd) {
    const auto whole = BuildVersionResource(SwedishSpec());
    for (std::size_t cut : {std::size_t{0}, std::size_t{5}, std::size_t{40}, whole.size() / 2, whole.size() - 2}) {
        std::vector<std::uint8_t> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        const VersionResource r(bytes);
        EXPECT_FALSE(r.String("\\StringFileInfo\\040904B0\\FileVersion")) << cut;
    }
    auto bad = whole;
    bad[0] = 0xFF;  // a root longer than the data
    bad[1] = 0xFF;
    EXPECT_FALSE(VersionResource(bad).Fixed());
    bad = whole;
    bad[40] = 0;  // wrong signature
    EXPECT_FALSE(VersionResource(bad).Fixed());
}

TEST(VersionResourcePack, DottedTextsGiveTheTwoHalves) {
    EXPECT_EQ(PackVersion("1.0.0.10"), std::make_pair(0x00010000u, 0x0000000Au));
    EXPECT_EQ(PackVersion("2.3.4.5.6"), std::make_pair(0x00020003u, 0x00040005u));
    EXPECT_EQ(PackVersion("7"), std::make_pair(0x00070000u, 0u));
}

}  // namespace
}  // namespace kvistra
