// Build-time packer for the skin archive:
//   skinpack <folder> <archive.zip> [--add <entry name> <file>]...
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "skin_packer.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <folder> <archive.zip> [--add <entry name> <file>]...\n",
                     argv[0]);
        return 2;
    }
    std::vector<tarvik::ExtraSkinFile> extras;
    for (int i = 3; i < argc; i += 3) {
        if (std::string_view(argv[i]) != "--add" || i + 2 >= argc) {
            std::fprintf(stderr, "skinpack: expected --add <entry name> <file> at '%s'\n", argv[i]);
            return 2;
        }
        extras.push_back({argv[i + 1], argv[i + 2]});
    }
    // Entry times are stored as local time: pin the zone so every machine writes the same bytes.
    setenv("TZ", "UTC0", 1);
    tzset();
    std::string error;
    if (!tarvik::PackSkin(argv[1], argv[2], extras, error)) {
        std::fprintf(stderr, "skinpack: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
