// The skin's files read from a folder, as windows read them while the program has loaded no skin
// archive.
#include "kit/skin_resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace tarvik::kit {
namespace {

namespace fs = std::filesystem;

// Points the shared SkinResources instance at a small temporary tree and checks what it reads
// back. SetUp writes the files before it sets the folder, and TearDown clears the folder again,
// since the instance outlives each test. The tests read entries, unset the folder or switch it.
class SkinFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(folder_ / "layouts");
        fs::create_directories(folder_ / "pictures");
        write(folder_ / "layouts" / "main.xml", "<Window/>");
        write(folder_ / "empty.bin", "");
        // The u8 literal makes the path from UTF-8 whatever the platform's narrow encoding is, so
        // it matches the UTF-16 entry name.
        write(folder_ / fs::path(u8"bild_\u00E4.png"), "png");
        ASSERT_FALSE(SkinResources::instance().hasArchive());
        SkinResources::instance().setFolder(folder_.u16string());
    }
    void TearDown() override { SkinResources::instance().setFolder(u""); }
    static void write(const fs::path& path, const std::string& content) {
        // The temporary stream closes at the end of the statement, before any test reads the file.
        std::ofstream(path, std::ios::binary) << content;
    }

    // Has to stay before folder_, whose initialiser calls temp_.path(): members are initialised in
    // declaration order.
    tarvik::testing::TempFolder temp_{"tarvik_skin_folder"};
    fs::path folder_ = temp_.path();
};

TEST_F(SkinFolderTest, EntriesAreFilesUnderTheFolder) {
    using Bytes = std::vector<std::uint8_t>;
    struct Case {
        std::u16string_view name;
        std::optional<std::string> content;  // nothing: the entry reads as none
    };
    const Case cases[] = {
        {u"layouts/main.xml", "<Window/>"},
        {u"layouts\\main.xml", "<Window/>"},
        {u"empty.bin", ""},
        {u"bild_\u00E4.png", "png"},
        {u"layouts/missing.xml", std::nullopt},
        {u"pictures", std::nullopt},  // a folder is no entry
        {u"", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto bytes = SkinResources::instance().read(c.name);
        // Stops before the dereference below; an empty file has to give a value with no bytes, a
        // missing one no value.
        ASSERT_EQ(bytes.has_value(), c.content.has_value()) << ::testing::PrintToString(c.name);
        if (c.content) {
            EXPECT_EQ(*bytes, Bytes(c.content->begin(), c.content->end()));
        }
    }
}

TEST_F(SkinFolderTest, WithoutAFolderNothingIsRead) {
    SkinResources::instance().setFolder(u"");
    EXPECT_FALSE(SkinResources::instance().read(u"layouts/main.xml").has_value());
}

TEST_F(SkinFolderTest, OnlyAnotherFolderChangesTheSource) {
    SkinResources& skin = SkinResources::instance();
    // Only the difference counts, because SetUp has already set a folder on the shared instance.
    const int before = skin.generation();
    skin.setFolder(folder_.u16string());
    EXPECT_EQ(skin.generation(), before);
    skin.setFolder((folder_ / "layouts").u16string());
    EXPECT_EQ(skin.generation(), before + 1);
    EXPECT_TRUE(skin.read(u"main.xml").has_value());
}

}  // namespace
}  // namespace tarvik::kit
