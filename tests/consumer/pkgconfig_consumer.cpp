// One file built with nothing but `pkg-config --cflags --libs ondotreeview`: it links the
// installed library and prints "pkg-config consumer: ok" when an icon source and a node work.
#include <OndoTreeView/imagesource.h>
#include <OndoTreeView/node.h>

#include <QGuiApplication>
#include <cstdio>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    OndoTreeView::IconImageSource icons({QIcon(), QIcon()}, QSize(32, 32));
    const OndoTreeView::Node none;
    if (icons.count() != 2 || icons.size() != QSize(32, 32) || !none.isNull() || none.setChecked(true)) {
        std::fputs("pkg-config consumer: FAIL\n", stderr);
        return 1;
    }
    std::puts("pkg-config consumer: ok");
    return 0;
}
