// Shows one message box of the product's own, with the title and text given on the command line,
// until it is answered. The device tests compare a picture of it with the box the product shows,
// which proves the product's text to the pixel without reading it back from the screen.

#include <QApplication>
#include <cstdio>

#include "kit/qt/services.h"
#include "kit/skin_resources.h"
#include "ui/dialogs/message_box_dlg.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: message_box_probe TITLE TEXT\n");
        return 2;
    }
    QApplication application(argc, argv);
    tarvik::kit::EnsureQtServices();
    // The product's main window loads its skin archive for every later window; here no main
    // window comes first.
    if (!tarvik::kit::SkinResources::instance().loadArchiveFromResource(116)) {
        std::fprintf(stderr, "message_box_probe: no skin archive\n");
        return 1;
    }
    tarvik::ShowMessageBox(argv[1], 0, argv[2], tarvik::kMbOk);
    return 0;
}
