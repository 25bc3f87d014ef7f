#include "kit/skin_folder.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/strings.h"

// A window's skin folder on Windows, where a path may start from a drive: the drive is the
// path's root, kept as "/" is, and a folder that names one is not taken from the program's
// folder.
namespace tarvik::kit {
namespace {

TEST(SkinFolderWinTest, ADriveIsAPathsRoot) {
    const struct {
        const char16_t* program;
        const char16_t* folder;
        const char* expected;
    } cases[] = {
        {u"C:\\Program Files\\Tarvik", u"skin", "C:/Program Files/Tarvik/skin"},
        {u"C:\\Program Files\\Tarvik", u"..\\xml\\", "C:/Program Files/xml"},
        {u"C:\\Program Files\\Tarvik", u"D:\\skins\\.\\blue", "D:/skins/blue"},
        {u"C:\\Program Files\\Tarvik", u"d:/skins/../red", "d:/red"},
        // ".." with no step before it stays, after the drive as after "/".
        {u"C:\\Tarvik", u"..\\..\\x", "C:/../x"},
        {u"C:\\", u"", "C:/"},
        {u"C:\\Tarvik", u"\\skins", "/skins"},
        // Not a drive: a folder of the program's folder.
        {u"C:\\Tarvik", u"1:\\x", "C:/Tarvik/1:/x"},
        {u"C:\\Tarvik", u"C:x", "C:/Tarvik/C:x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToUtf8(SkinFolderPath(c.program, c.folder)), c.expected)
            << ToUtf8(c.program) << " + " << ToUtf8(c.folder);
    }
}

}  // namespace
}  // namespace tarvik::kit
