// The tree view placed on a window by a Designer form: 20 folders of 15 files each, with check
// boxes and a drawn image per node, and a label that names the node clicked last.
#include "ui_minimalwindow.h"

#include <OndoTreeView/imagesource.h>

#include <QApplication>
#include <QPainter>
#include <QPixmap>

// A 16 x 16 icon drawn here, so that the example needs no icon theme.
static QIcon drawnIcon(const QColor& colour, bool round) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(colour.darker());
    if (round)
        painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    else
        painter.drawRect(QRectF(1.5, 3.5, 13, 10));
    return QIcon(pixmap);
}

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Image 0 is a folder, 1 a file. The tree does not own its image source: declared before the
    // window, the source outlives the tree.
    OndoTreeView::IconImageSource images(
        {drawnIcon(QColor(230, 180, 60), false), drawnIcon(QColor(60, 120, 220), true)});
    QWidget window;
    Ui::MinimalWindow ui;
    ui.setupUi(&window);
    ui.tree->setImageSource(&images);
    for (int f = 1; f <= 20; ++f) {
        const OndoTreeView::Node folder = ui.tree->addNode({}, {}, QStringLiteral("Folder %1").arg(f), 0);
        for (int i = 1; i <= 15; ++i)
            ui.tree->addNode(folder, {}, QStringLiteral("File %1.%2").arg(f).arg(i), 1);
    }
    ui.tree->topLevelNode(0).setExpanded(true);

    QObject::connect(ui.tree, &OndoTreeView::TreeView::nodeClicked, &window, [&ui](OndoTreeView::Node node) {
        ui.clickedLabel->setText(QStringLiteral("Clicked: %1").arg(node.text()));
    });
    window.show();
    return app.exec();
}
