// The skin archive as a program carries it: packed from xml/ at build time, linked in as
// resource ("ZIPRES", 116), read back here with libzip.
#include <gtest/gtest.h>
#include <zip.h>

#include <QByteArray>
#include <QImage>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "platform/resources.h"

namespace tarvik {
namespace {

// Closing discards rather than writes back, which suits an archive opened read-only. unique_ptr
// skips the deleter for null, so a failed open needs no special handling.
struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

// Returns null when the bytes are no archive or fail libzip's extra consistency checks
// (ZIP_CHECKCONS). The 0 passed to zip_source_buffer_create leaves the buffer with the caller:
// libzip neither copies nor frees it, so `data` must outlive the returned Archive.
Archive OpenArchive(const void* data, std::size_t size) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(data, size, 0, &error);
    zip_t* archive =
        source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    // A successful open takes over the source, and zip_discard releases it later. After a failed
    // open it still belongs to this function.
    if (archive == nullptr && source != nullptr) zip_source_free(source);
    zip_error_fini(&error);
    return Archive(archive);
}

// A missing resource and an archive that does not open both come back as null, so each SkinArchive
// test asserts the archive before using it.
Archive OpenEmbeddedArchive() {
    const auto resource = FindEmbeddedResource("ZIPRES", 116);
    if (!resource) return nullptr;
    return OpenArchive(resource->data(), resource->size());
}

// The entry's bytes, by its exact stored name; nothing when it is missing or unreadable.
std::optional<QByteArray> ReadEntry(zip_t* archive, const std::string& name) {
    zip_file_t* file = zip_fopen(archive, name.c_str(), 0);
    if (file == nullptr) return std::nullopt;
    QByteArray bytes;
    char chunk[4096];
    zip_int64_t n;
    while ((n = zip_fread(file, chunk, sizeof chunk)) > 0) bytes.append(chunk, n);
    zip_fclose(file);
    // `n` holds the last zip_fread result: 0 at the end of the entry, negative on an error. A read
    // that fails midway drops the bytes gathered so far instead of passing them off as the whole
    // entry.
    if (n < 0) return std::nullopt;
    return bytes;
}

// A file that cannot be opened reads as empty, so callers comparing two files must rule out that
// both are missing.
QByteArray ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return QByteArray::fromStdString(
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

const char* const kLayouts[] = {"Main_dlg.xml", "message_box_dlg.xml", "progress_dlg.xml"};

struct PictureSize {
    const char* entry;
    int width;
    int height;
};
// Sizes in pixels. The close button's 180 is four frames of 45, the last of which has to be blank.
const PictureSize kPictures[] = {
    {"main_wnd_init_background.png", 1001, 751},
    {"child_wnd_background.png", 449, 346},
    {"button/BT_CLOSE.png", 180, 29},
    {"button.png", 110, 44},
    {"button_hot.png", 110, 44},
    {"button_push.png", 110, 44},
    {"Progress-bar.png", 302, 9},
    {"CustomList/vscroll_up.png", 13, 11},
    {"CustomList/vscroll_down.png", 13, 13},
    {"CustomList/vscrollThums.png", 13, 37},
    {"CustomList/vscrollRail.png", 13, 9},
    {"CustomList/vscrollBK.png", 9, 223},
};

TEST(SkinArchive, HoldsLayoutsPicturesAndFoldersUnderSlashNames) {
    const Archive archive = OpenEmbeddedArchive();
    ASSERT_TRUE(archive);
    for (const char* folder : {"button/", "CustomList/"}) {
        zip_stat_t st;
        // Folders are entries of their own, found only with the trailing slash. The assertion
        // stops the test before `st` is read, as a failed zip_stat does not fill it in.
        ASSERT_EQ(zip_stat(archive.get(), folder, 0, &st), 0) << folder;
        EXPECT_EQ(st.size, 0u) << folder;
    }
    for (const char* layout : kLayouts) {
        // zip_name_locate returns an index, so 0 is a hit and -1 a miss.
        EXPECT_GE(zip_name_locate(archive.get(), layout, 0), 0) << layout;
    }
    for (const PictureSize& picture : kPictures) {
        const auto bytes = ReadEntry(archive.get(), picture.entry);
        ASSERT_TRUE(bytes) << picture.entry;
        // Bytes that do not decode as PNG give a null image of size 0 x 0, which the size checks
        // then report.
        const QImage image = QImage::fromData(*bytes, "PNG");
        EXPECT_EQ(image.width(), picture.width) << picture.entry;
        EXPECT_EQ(image.height(), picture.height) << picture.entry;
    }
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    // Goes through all entries, so a backslash is also caught in names the tables above do not
    // list.
    for (zip_int64_t i = 0; i < count; ++i) {
        const std::string name = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), 0);
        EXPECT_EQ(name.find('\\'), std::string::npos) << name;
    }
}

// The layouts pick the close button's states by source rectangle, 45 pixels per frame.
TEST(SkinArchive, CloseButtonFramesSitWhereTheLayoutsPickThem) {
    const Archive archive = OpenEmbeddedArchive();
    ASSERT_TRUE(archive);
    const auto bytes = ReadEntry(archive.get(), "button/BT_CLOSE.png");
    ASSERT_TRUE(bytes);
    const QImage strip = QImage::fromData(*bytes, "PNG").convertToFormat(QImage::Format_ARGB32);
    // Each sample lies 2 pixels in from its frame's top left corner, at x = 2, 47 and 92, to hit
    // the background rather than the mark.
    const QColor normal = strip.pixelColor(2, 2);
    const QColor hot = strip.pixelColor(45 + 2, 2);
    const QColor pushed = strip.pixelColor(90 + 2, 2);
    EXPECT_EQ(normal.alpha(), 0);
    EXPECT_EQ(hot.alpha(), 255);
    EXPECT_GT(hot.red(), 2 * hot.green());
    EXPECT_EQ(pushed.alpha(), 255);
    EXPECT_LT(pushed.red(), hot.red());
    // Integer division gives (22, 14), the middle of the first frame.
    EXPECT_EQ(strip.pixelColor(45 / 2, 29 / 2), QColor(Qt::white)) << "the x mark's centre";
    for (int y = 0; y < strip.height(); ++y) {
        // The fourth frame, x from 3 * 45 = 135 to 179, must be fully transparent.
        for (int x = 135; x < 180; ++x)
            ASSERT_EQ(strip.pixelColor(x, y).alpha(), 0) << x << "," << y;
    }
}

TEST(SkinArchive, LayoutsAreWellFormedCrLfWithoutBomAndNameOnlyPackedPictures) {
    const Archive archive = OpenEmbeddedArchive();
    ASSERT_TRUE(archive);
    // Quotes, spaces and dots are outside the character class, so a match starts right after the
    // attribute's quote and takes in the folder part as well.
    const QRegularExpression picture(R"([A-Za-z0-9_\\/-]+\.png)");
    for (const char* layout : kLayouts) {
        SCOPED_TRACE(layout);
        const auto text = ReadEntry(archive.get(), layout);
        ASSERT_TRUE(text);
        EXPECT_FALSE(text->startsWith("\xEF\xBB\xBF"));
        for (qsizetype i = 0; i < text->size(); ++i) {
            // In "\r\n\n" the second "\n" follows another "\n", so byte 2 is reported. The index
            // tests keep the first and last byte from looking outside the text.
            const bool lone_lf = text->at(i) == '\n' && (i == 0 || text->at(i - 1) != '\r');
            const bool lone_cr =
                text->at(i) == '\r' && (i + 1 == text->size() || text->at(i + 1) != '\n');
            ASSERT_FALSE(lone_lf || lone_cr) << "line end at byte " << i;
        }
        // Also fails for an empty layout, which the loop above lets through.
        EXPECT_TRUE(text->endsWith("\r\n"));

        QXmlStreamReader xml(*text);
        ASSERT_TRUE(xml.readNextStartElement());
        EXPECT_EQ(xml.name(), QStringLiteral("Window"));
        while (!xml.atEnd()) xml.readNext();
        // The reader finds errors only as far as it has read, hence the run to the end. An error
        // makes atEnd() true as well, so the loop stops on malformed text.
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();

        // Layouts write "\" between folder and file; the archive stores "/".
        for (const auto& match : picture.globalMatch(QString::fromUtf8(*text))) {
            // For example "button\BT_CLOSE.png" is looked up as "button/BT_CLOSE.png".
            const std::string entry = match.captured().replace('\\', '/').toStdString();
            EXPECT_GE(zip_name_locate(archive.get(), entry.c_str(), 0), 0) << entry;
        }
    }
}

TEST(SkinArchive, FirmwareLandsUnderItsEntryName) {
    const Archive archive = OpenEmbeddedArchive();
    ASSERT_TRUE(archive);
    const auto firmware = ReadEntry(archive.get(), "Tarvik_Diagnose_Firmware.bin");
    ASSERT_TRUE(firmware);
    EXPECT_EQ(*firmware, ReadFile(TARVIK_SKIN_TEST_FIRMWARE));
}

// Rebuilds must not change the archive: file times, permissions and the build machine's time
// zone stay out of it.
TEST(SkinPacker, SameFolderGivesSameBytes) {
    namespace fs = std::filesystem;
    const fs::path work = fs::path(testing::TempDir()) / "skinpack_stable";
    // Leftovers of an earlier run must go first: fs::copy fails on files that already exist.
    fs::remove_all(work);
    fs::create_directories(work);
    // The test works on a copy because it changes times and permissions below.
    fs::copy(TARVIK_SKIN_FOLDER, work / "xml", fs::copy_options::recursive);
    // The packer runs as a child process and inherits TZ from here. The quotes keep paths with
    // spaces whole for the shell.
    const auto pack = [&](const char* zone, const fs::path& out) {
        setenv("TZ", zone, 1);
        const std::string command = std::string("'") + TARVIK_SKINPACK + "' '" +
                                    (work / "xml").string() + "' '" + out.string() + "'";
        return std::system(command.c_str());
    };
    ASSERT_EQ(pack("UTC0", work / "a.zip"), 0);
    // Between the two runs every file and folder gets a time 50 hours back and group write access,
    // and the zone moves nine hours east. Only names and contents stay the same.
    for (const auto& entry : fs::recursive_directory_iterator(work / "xml")) {
        fs::last_write_time(entry.path(),
                            fs::file_time_type::clock::now() - std::chrono::hours(50));
        fs::permissions(entry.path(), fs::perms::group_write, fs::perm_options::add);
    }
    ASSERT_EQ(pack("JST-9", work / "b.zip"), 0);
    const QByteArray a = ReadFile(work / "a.zip");
    // Without this, two missing outputs would both read as empty and compare equal.
    EXPECT_FALSE(a.isEmpty());
    EXPECT_EQ(a, ReadFile(work / "b.zip"));
    // Equal bytes could still be equally broken, so the result must open as an archive too.
    ASSERT_TRUE(OpenArchive(a.constData(), static_cast<std::size_t>(a.size())));
    fs::remove_all(work);
}

}  // namespace
}  // namespace tarvik
