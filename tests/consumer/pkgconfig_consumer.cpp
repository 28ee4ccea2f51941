// One file built with nothing but `pkg-config --cflags --libs ondotreeview`: it links the
// installed library and prints "pkg-config consumer: ok" when an icon source, a node handle and
// the tree view widget (nodes added, found, selected and shown) work.
#include <OndoTreeView/imagesource.h>
#include <OndoTreeView/node.h>
#include <OndoTreeView/treeview.h>

#include <QApplication>
#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    OndoTreeView::IconImageSource icons({QIcon(), QIcon()}, QSize(32, 32));
    const OndoTreeView::Node none;
    OndoTreeView::TreeView tree;
    tree.setImageSource(&icons);
    tree.setCheckBoxes(true);
    const OndoTreeView::Node parent = tree.addNode({}, QStringLiteral("p"), QStringLiteral("Parent"), 0);
    const OndoTreeView::Node child = tree.addNode(parent, QStringLiteral("c"), QStringLiteral("Child"), 1);
    tree.resize(200, 200);
    tree.show();
    const bool treeWorks = tree.findNode(QStringLiteral("c")) == child && child.setSelected(true) &&
                           child.ensureVisible() && parent.isExpanded() && tree.rowCount() == 2 &&
                           tree.selectedNode() == child && tree.checkBoxes();
    tree.setImageSource(nullptr);
    if (icons.count() != 2 || icons.size() != QSize(32, 32) || !none.isNull() || none.setChecked(true) ||
        !treeWorks) {
        std::fputs("pkg-config consumer: FAIL\n", stderr);
        return 1;
    }
    std::puts("pkg-config consumer: ok");
    return 0;
}
