// Writes the program's icon as PNG files for the icon theme, one per size,
// from the same drawing as the window icon, so the two never differ:
//   tarvik-icons FOLDER   ->  FOLDER/<n>x<n>/apps/tarvik.png
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <cstdio>

#include "widgets/icons.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: tarvik-icons FOLDER\n", stderr);
        return 2;
    }
    QApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = out + QStringLiteral("/%1x%1/apps").arg(size);
        if (!QDir().mkpath(folder) || !tv::tvPixmap(tv::TvIcon::Program, size)
                                           .save(folder + QStringLiteral("/tarvik.png"), "PNG")) {
            std::fprintf(stderr, "tarvik-icons: cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
