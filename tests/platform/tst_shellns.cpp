// The shell namespace's desktop: the virtual folders, then the desktop directory's entries sorted
// by name with absolute paths, whatever the names hold; a missing directory lists no entries.

#include "platform/shellns/shellns.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <unistd.h>

using namespace platform::shellns;

namespace {

// Lists the shell's desktop and compares it with the table of virtual folders followed by the
// entries of a temporary directory. The listing goes from Shell through NameSpace to a folder,
// then over its Items to their paths, and is empty if the folder is null. SetDesktopDirectory
// redirects the listing for the whole process, so each test that needs its own directory sets it
// before listing, and cleanup undoes it.
QStringList DesktopPaths() {
    Shell shell;
    const auto folder = shell.NameSpace(ssfDESKTOP);
    if (!folder)
        return {};
    QStringList paths;
    for (const FolderItem& item : folder->Items())
        paths << item.Path();
    return paths;
}

// Read straight from the table without going through Shell, so it can serve as the expected start
// of a listing.
QStringList VirtualPaths() {
    QStringList paths;
    for (const auto& f : VirtualFolders())
        paths << QString::fromLatin1(f.path);
    return paths;
}

} // namespace

class TestShellNs : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this after every test function, also after a failed one, so no test inherits
    // another's directory.
    void cleanup() { SetDesktopDirectory(QString()); }
    void virtualFoldersComeFirst();
    void desktopEntriesSortedWithOddNames();
    void missingDesktopListsVirtualFoldersOnly();
    void unknownFolderNumberGivesNone();
};

void TestShellNs::virtualFoldersComeFirst() {
    const QStringList paths = VirtualPaths();
    QCOMPARE(paths.size(), 9);
    // Nine paths still make nine in a set, so none appears twice.
    QCOMPARE(QSet<QString>(paths.begin(), paths.end()).size(), 9);
    const QRegularExpression guid(
        QStringLiteral("^::\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    for (const QString& p : paths) {
        QVERIFY2(guid.match(p).hasMatch(), qPrintable(p));
        QVERIFY(FindVirtualFolder(p) != nullptr);
    }
    QCOMPARE(QString::fromLatin1(VirtualFolders().front().iconName), QStringLiteral("user-home"));
    QCOMPARE(QString::fromLatin1(VirtualFolders().back().iconName), QStringLiteral("user-trash"));
    QVERIFY(FindVirtualFolder(QStringLiteral("::{00000000-0000-0000-0000-000000000000}")) == nullptr);
    QVERIFY(FindVirtualFolder(QString()) == nullptr);

    QTemporaryDir dir;
    SetDesktopDirectory(dir.path());
    // The temporary directory is empty, so the listing must be the virtual folders alone, in table
    // order.
    QCOMPARE(DesktopPaths(), paths);
}

void TestShellNs::desktopEntriesSortedWithOddNames() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString base = dir.path() + QLatin1Char('/');
    // The mixed case tests the sort order, and the line break tests that a name is never split.
    // The file .hidden is missing from the expected list, so hidden entries must be left out.
    for (const char* name : {"b.txt", "A.txt", "two\nlines.txt", ".hidden"}) {
        QFile f(base + QString::fromUtf8(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir(base).mkdir(QStringLiteral("Projects")));
    // A name that is not valid UTF-8 can only be made from its bytes.
    const QByteArray latin1Name = QFile::encodeName(base) + "caf\xe9.txt";
    // The POSIX call takes the bytes as they are. The byte 0xE9 followed by a dot is not valid
    // UTF-8, so the listing shows U+FFFD in its place.
    const int fd = ::open(latin1Name.constData(), O_CREAT | O_WRONLY, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);
    // QTemporaryDir cannot remove it either.
    const auto removeLatin1 = qScopeGuard([&] { ::unlink(latin1Name.constData()); });
    // The link's target is never created. The link must be listed all the same, so entries cannot
    // be dropped because their target does not exist.
    QVERIFY(QFile::link(base + QStringLiteral("nowhere"), base + QStringLiteral("zz broken link")));

    SetDesktopDirectory(dir.path());
    QCOMPARE(DesktopDirectory(), dir.path());
    // The order ignores case: by character code "Projects" would come before "b.txt". Directories
    // are sorted in among the files, not grouped ahead of them.
    const QStringList expected =
        VirtualPaths() + QStringList{
                             base + QStringLiteral("A.txt"),          base + QStringLiteral("b.txt"),
                             base + QStringLiteral("caf\uFFFD.txt"),  base + QStringLiteral("Projects"),
                             base + QStringLiteral("two\nlines.txt"), base + QStringLiteral("zz broken link"),
                         };
    QCOMPARE(DesktopPaths(), expected);

    // The Shell here is a temporary that is gone after this statement, so the items must stay
    // usable without it.
    const auto items = Shell().NameSpace(ssfDESKTOP)->Items();
    QCOMPARE(items.Count(), expected.size());
    QVERIFY(items.Item(-1) == nullptr);
    QVERIFY(items.Item(items.Count()) == nullptr);
    // Indexes start at 0. The nine virtual folders take 0 to 8, then A.txt is 9, b.txt 10, the caf
    // entry 11 and Projects 12.
    const FolderItem* projects = items.Item(12);
    QCOMPARE(projects->Name(), QStringLiteral("Projects"));
    QVERIFY(projects->IsFolder() && projects->IsFileSystem());
    QVERIFY(!items.Item(13)->IsFolder());
    QVERIFY(items.Item(0)->IsFolder() && !items.Item(0)->IsFileSystem());

    // A relative setting still yields absolute paths.
    const QString previous = QDir::currentPath();
    // Working from the parent directory makes the bare directory name a valid relative path.
    QDir::setCurrent(QFileInfo(dir.path()).path());
    SetDesktopDirectory(QFileInfo(dir.path()).fileName());
    const QStringList relative = DesktopPaths();
    // Restored before the comparison, because a failing QCOMPARE leaves the function at once.
    QDir::setCurrent(previous);
    QCOMPARE(relative, expected);
}

void TestShellNs::missingDesktopListsVirtualFoldersOnly() {
    QString missing;
    {
        // The inner scope deletes the temporary directory at its end, so both the path and its
        // parent are gone when the desktop is listed.
        QTemporaryDir dir;
        missing = dir.path() + QStringLiteral("/Desktop");
    }
    SetDesktopDirectory(missing);
    QCOMPARE(DesktopPaths(), VirtualPaths());
    // An empty setting goes back to the user's desktop directory.
    SetDesktopDirectory(QString());
    QCOMPARE(DesktopDirectory(), QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
}

void TestShellNs::unknownFolderNumberGivesNone() {
    Shell shell;
    QVERIFY(shell.NameSpace(ssfDESKTOP) != nullptr);
    QVERIFY(shell.NameSpace(17) == nullptr);
    QVERIFY(shell.NameSpace(-1) == nullptr);
}

QTEST_GUILESS_MAIN(TestShellNs)
#include "tst_shellns.moc"
