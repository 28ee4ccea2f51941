// A file browser on the tree-view control. It shows the folder given on the command line (the
// home folder otherwise), each subfolder read when it first opens: by its own reader, or with
// --qt-model by Qt's QFileSystemModel shown with TreeView::setModel(). Several files can be
// selected at once.

#include "dirreader.h"
#include <OndoTreeView/treeview.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileSystemModel>
#include <QIcon>
#include <QTextStream>
#include <QTimer>
#include <memory>

namespace {

// What the command line asks of a scripted run (the example's own test uses these).
struct Script {
    bool trace = false; // print "read <folder>" whenever a folder's entries are read
    QString open;       // a folder, relative to the shown one, to open once it is shown
    bool quit = false;  // quit once that folder (or the shown one) was read
};

void Trace(const Script& script, const QString& path) {
    if (!script.trace)
        return;
    QTextStream(stdout) << "read " << QDir::cleanPath(path) << Qt::endl;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("filebrowser"));
    // Without a desktop that names an icon theme, Adwaita's icons where it is installed.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QStringLiteral("hicolor"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Browses a folder in a tree view."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("folder"),
                                 QStringLiteral("The folder to show (default: home)."));
    const QCommandLineOption qtModel(QStringLiteral("qt-model"),
                                     QStringLiteral("Read folders through QFileSystemModel."));
    const QCommandLineOption trace(QStringLiteral("trace"),
                                   QStringLiteral("Print each folder as it is read."));
    const QCommandLineOption open(QStringLiteral("open"), QStringLiteral("Open a subfolder once shown."),
                                  QStringLiteral("subfolder"));
    const QCommandLineOption quit(QStringLiteral("quit"), QStringLiteral("Quit once the folders are read."));
    parser.addOptions({qtModel, trace, open, quit});
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    const QString root = QDir(args.isEmpty() ? QDir::homePath() : args.first()).absolutePath();
    if (!QFileInfo(root).isDir()) {
        QTextStream(stderr) << "filebrowser: not a folder: " << root << Qt::endl;
        return 2;
    }
    Script script{parser.isSet(trace), parser.value(open), parser.isSet(quit)};
    const QString target = script.open.isEmpty() ? root : QDir::cleanPath(root + '/' + script.open);

    // Declared before the tree, so the model outlives the tree that shows it.
    std::unique_ptr<QFileSystemModel> model;
    OndoTreeView::TreeView tree;
    tree.setWindowTitle(QStringLiteral("Files - %1").arg(root));
    tree.resize(480, 640);
    // Files are picked as a file manager picks them: Ctrl and Shift with the clicks and keys; the
    // title counts them.
    tree.setSelectionMode(OndoTreeView::TreeView::ExtendedSelection);
    QObject::connect(&tree, &OndoTreeView::TreeView::selectionChanged, &tree, [&] {
        const qint64 picked = tree.selectionCount();
        tree.setWindowTitle(picked > 1 ? QStringLiteral("Files - %1 (%2 selected)").arg(root).arg(picked)
                                       : QStringLiteral("Files - %1").arg(root));
    });
    auto read = [&](const QString& path) {
        Trace(script, path);
        if (script.quit && QDir::cleanPath(path) == target)
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
    };

    // Only one of the two is made: the reader of our own, or Qt's model shown by the tree.
    if (parser.isSet(qtModel)) {
        model = std::make_unique<QFileSystemModel>();
        QObject::connect(model.get(), &QFileSystemModel::directoryLoaded, &tree, [&](const QString& path) {
            read(path);
            if (QDir::cleanPath(path) == root && target != root)
                tree.expand(model->index(target));
        });
        model->setRootPath(root);
        tree.setModel(model.get());
        tree.setRootIndex(model->index(root));
    } else {
        auto* reader = new DirReader(&tree, root);
        read(root); // the reader read it while it was made
        QObject::connect(reader, &DirReader::folderRead, &tree, read);
        if (target != root)
            tree.findNode(target).setExpanded(true);
    }
    tree.show();
    return app.exec();
}
