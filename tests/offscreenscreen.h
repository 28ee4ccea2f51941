#pragma once
// Tests that need a screen of known size and density on the offscreen platform: its configuration
// file is written before the application starts, and the platform is told to read it.

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

namespace offscreenscreen {

// A screen of `width` x `height` pixels (1600 x 1000 unless given) at `dpi` dots per inch, for the
// whole run. `config` keeps the file and must outlive the application. False when the file cannot
// be written.
inline bool Use(const QTemporaryDir& config, int dpi, int width = 1600, int height = 1000) {
    const QString file = config.filePath(QStringLiteral("screen.json"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray density = QByteArray::number(dpi);
    f.write(R"({"screens":[{"name":"screen","x":0,"y":0,"width":)" + QByteArray::number(width) +
            R"(,"height":)" + QByteArray::number(height) + R"(,"logicalDpi":)" + density +
            R"(,"logicalBaseDpi":)" + density + R"(,"dpr":1}]})");
    f.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + file.toUtf8());
    return true;
}

} // namespace offscreenscreen
