#pragma once
// The main window's icon: a small tree glyph of our own, drawn at 16 and 32 pixels, each in a
// 16-colour and a 256-colour version.

#include <QIcon>
#include <QImage>
#include <vector>

// The four images: 16 px in 16 colours, 16 px in 256 colours, 32 px in 16 colours, 32 px in 256
// colours. Each is an indexed image whose colour table holds at most that many colours.
std::vector<QImage> MainWindowIconImages();
// The icon every window of the program shows: one icon, shared (copies of it have one cache key).
QIcon MainWindowIcon();
