// Writes the main window's own icon images as PNG files for the desktop's icon theme, so the
// application menu shows the same picture as the window's title bar.
// Usage: exporticon OUTPUT_DIR   (writes treeview-demo-16.png and treeview-demo-32.png)

#include "shell/appicon.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: exporticon OUTPUT_DIR\n");
        return 2;
    }
    // Only images are drawn: no window system is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.exists() && !QDir().mkpath(out.path())) {
        std::fprintf(stderr, "exporticon: cannot create %s\n", argv[1]);
        return 1;
    }
    // For each size the 256-colour image, the richer of the two.
    for (const QImage& image : MainWindowIconImages()) {
        if (image.colorCount() <= 16)
            continue;
        const QString file = out.filePath(QStringLiteral("treeview-demo-%1.png").arg(image.width()));
        if (!image.convertToFormat(QImage::Format_ARGB32).save(file, "PNG")) {
            std::fprintf(stderr, "exporticon: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
