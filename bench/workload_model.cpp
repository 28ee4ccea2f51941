// The workloads on Qt item models: the control through its model adapter beside QTreeView (uniform
// row heights, no header, as Qt's documentation advises for large models) on the same model. A
// folder of 10^5 entries opened and a folder of 10^4 entries expanded, each from the file system
// model's directoryLoaded to the frame painted with every row, sorted (the model sorts after
// directoryLoaded and says so with layoutChanged); a QStandardItemModel of 10^6 rows
// shown and scrolled to its end; one dataChanged and one insertion in a shown model of 10^6 rows.

#include "bench/model_subject.h"
#include "bench/workloads.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QStandardItemModel>
#include <cstdio>

namespace bench {
namespace {

constexpr int kOpenEntries = 100000;
constexpr int kExpandEntries = 10000;
constexpr int kModelRows = 1000000;
constexpr int kEdits = 5; // dataChanged and insertions per run

const QString kFsOpen = QStringLiteral("model_fs_open_1e5");
const QString kFsExpand = QStringLiteral("model_fs_expand_1e4");
const QString kShowScroll = QStringLiteral("model_show_scroll_1e6");
const QString kDataChanged = QStringLiteral("model_data_changed_1e6");
const QString kInsert = QStringLiteral("model_insert_1e6");

const std::vector<SubjectKind> kKinds = {SubjectKind::Control, SubjectKind::ModelView};

// A folder with `count` empty files, made once and kept for later runs.
QString MakeFolder(const QString& path, int count) {
    QDir dir(path);
    if (dir.exists() && static_cast<int>(dir.entryList(QDir::Files).size()) == count)
        return dir.absolutePath();
    dir.removeRecursively();
    dir.mkpath(QStringLiteral("."));
    for (int i = 0; i < count; ++i) {
        QFile f(dir.filePath(QStringLiteral("entry%1.txt").arg(i, 6, 10, QLatin1Char('0'))));
        f.open(QIODevice::WriteOnly);
    }
    return dir.absolutePath();
}

QString DataFolder() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/model-bench-data");
}

// From the file system model's directoryLoaded for `folder` to the frame painted with its rows.
// When `folder` is not the shown root, it is a branch below it, expanded once the root was read.
void MeasureFolder(Figures& figures, const QString& workload, SubjectKind kind, const QString& root,
                   const QString& folder, int entries) {
    QFileSystemModel model;
    ModelSubject subject(kind);
    QElapsedTimer clock;
    bool loaded = false;
    QObject::connect(&model, &QFileSystemModel::directoryLoaded, &subject, [&](const QString& path) {
        if (QDir::cleanPath(path) == root && folder != root)
            subject.Expand(model.index(folder));
        if (QDir::cleanPath(path) == folder && !loaded) {
            loaded = true;
            clock.start();
        }
    });
    // The model sorts a folder's rows once they are read, after directoryLoaded; the frame that
    // counts shows them sorted.
    bool sorted = false;
    QObject::connect(&model, &QFileSystemModel::layoutChanged, &subject, [&] { sorted = sorted || loaded; });
    model.setRootPath(root);
    subject.SetModel(&model, model.index(root));
    const QModelIndex parent = model.index(folder);
    // Below the root of the expanded case: "big" and "other", then big's entries.
    const int shown = entries + (folder == root ? 0 : 2);
    const bool ok = subject.PaintedWhen([&] {
        if (!loaded || !sorted || model.rowCount(parent) < entries)
            return false;
        return kind != SubjectKind::Control || subject.ShownRows() >= shown;
    });
    if (!ok)
        figures.Flag(workload, kind, QStringLiteral("no sorted frame with every row within a minute"));
    figures.Add(workload, kind, {clock.nsecsElapsed() / 1e6, false, 1, 1});
}

void RunFolders(Figures& figures, int runs) {
    const QString open = MakeFolder(DataFolder() + QStringLiteral("/open"), kOpenEntries);
    const QString expandRoot = DataFolder() + QStringLiteral("/expand");
    const QString big = MakeFolder(expandRoot + QStringLiteral("/big"), kExpandEntries);
    QDir(expandRoot).mkpath(QStringLiteral("other"));
    figures.Begin({kFsOpen,
                   QStringLiteral("a folder of 10^5 entries opened in QFileSystemModel: from directoryLoaded "
                                  "to the painted frame with every row, after the model's sort"),
                   QStringLiteral("ms")});
    Alternate(kKinds, runs,
              [&](SubjectKind kind) { MeasureFolder(figures, kFsOpen, kind, open, open, kOpenEntries); });
    figures.Print(kFsOpen);
    figures.Begin(
        {kFsExpand,
         QStringLiteral("a folder of 10^4 entries expanded in QFileSystemModel: from directoryLoaded "
                        "to the painted frame with every row, after the model's sort"),
         QStringLiteral("ms")});
    Alternate(kKinds, runs, [&](SubjectKind kind) {
        MeasureFolder(figures, kFsExpand, kind, QDir(expandRoot).absolutePath(), big, kExpandEntries);
    });
    figures.Print(kFsExpand);
}

void RunStandardModel(Figures& figures, int runs) {
    QStandardItemModel model;
    {
        QList<QStandardItem*> column;
        column.reserve(kModelRows);
        for (int i = 0; i < kModelRows; ++i)
            column.append(new QStandardItem(QStringLiteral("Row ") + QString::number(i)));
        model.appendColumn(column);
    }
    figures.Begin({kShowScroll,
                   QStringLiteral("a QStandardItemModel of 10^6 rows shown, painted, scrolled to its end "
                                  "and painted"),
                   QStringLiteral("ms")});
    figures.Begin({kDataChanged,
                   QStringLiteral("one dataChanged of a shown row in a shown model of 10^6 rows, "
                                  "with the paint after it"),
                   QStringLiteral("ms")});
    figures.Begin({kInsert,
                   QStringLiteral("one row inserted at the top of a shown model of 10^6 rows, "
                                  "with the paint after it"),
                   QStringLiteral("ms")});
    Alternate(kKinds, runs, [&](SubjectKind kind) {
        ModelSubject subject(kind);
        QElapsedTimer clock;
        clock.start();
        const bool ok = subject.ShowScrolledToEnd(&model);
        figures.Add(kShowScroll, kind, {clock.nsecsElapsed() / 1e6, false, 1, 1});
        if (!ok)
            figures.Flag(kShowScroll, kind, QStringLiteral("no frame within a minute"));
        // The shown row at the end, renamed; then rows inserted at the top and taken out again.
        qint64 changed = 0;
        qint64 inserted = 0;
        for (int e = 0; e < kEdits; ++e) {
            clock.restart();
            model.item(kModelRows - 1)->setText(QStringLiteral("Renamed %1").arg(e));
            subject.PaintedWhen([] { return true; });
            changed += clock.nsecsElapsed();
            clock.restart();
            model.insertRow(0, new QStandardItem(QStringLiteral("Inserted")));
            subject.PaintedWhen([] { return true; });
            inserted += clock.nsecsElapsed();
            model.removeRow(0);
            QApplication::processEvents();
        }
        figures.Add(kDataChanged, kind, {changed / 1e6 / kEdits, false, kEdits, kEdits});
        figures.Add(kInsert, kind, {inserted / 1e6 / kEdits, false, kEdits, kEdits});
    });
    figures.Print(kShowScroll);
    figures.Print(kDataChanged);
    figures.Print(kInsert);
}

} // namespace

void RunModels(Figures& figures, const Options& options) {
    // Few runs: each builds a model of a million rows or reads a folder of 10^5 entries.
    const int runs = std::min(options.runs, 3);
    RunFolders(figures, runs);
    RunStandardModel(figures, runs);
    RunLargeModels(figures, runs);
}

} // namespace bench
