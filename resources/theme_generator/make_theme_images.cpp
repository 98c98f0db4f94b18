// make_theme_images <Theme folder>: writes the program's own theme images.
#include <QCoreApplication>

#include <cstdio>

#include "resources/theme_generator/theme_images.h"

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_theme_images <Theme folder>\n");
        return 2;
    }
    return theme::WriteThemeImages(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
