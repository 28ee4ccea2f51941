// A small program on the installed control: node handles, colours, the image sources and the
// version, checked as it goes; it prints what failed and exits 1, or prints "consumer: ok". It
// includes the CamelCase headers, as programs written in Qt's style do.

#include <OndoTreeView/Color>
#include <OndoTreeView/ImageSource>
#include <OndoTreeView/Node>
#include <OndoTreeView/RowState>
#include <OndoTreeView/Version>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <cstdio>

// The combined number orders versions as their numbers do, and lets a program test for a release.
static_assert(ONDOTREEVIEW_VERSION_MAJOR == 2, "the package is the library's major version 2");
static_assert(ONDOTREEVIEW_VERSION == ((ONDOTREEVIEW_VERSION_MAJOR << 16) |
                                       (ONDOTREEVIEW_VERSION_MINOR << 8) | ONDOTREEVIEW_VERSION_PATCH),
              "the combined version number is made of major, minor and patch");
static_assert(ONDOTREEVIEW_VERSION >= 0x020000 && ONDOTREEVIEW_VERSION < 0x030000, "a version of 2.x");

namespace {

int failures = 0;

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "consumer: FAIL: %s\n", what);
        ++failures;
    }
}

QIcon filledIcon(const QColor& colour) {
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// A source of the program's own, which subclassing across the library's boundary must allow.
class SquaresSource : public OndoTreeView::ImageSource {
public:
    int count() const override { return 3; }
    QSize size() const override { return QSize(8, 8); }
    void paint(QPainter* painter, const QRect& rect, int, Mode) const override {
        painter->fillRect(rect, Qt::blue);
    }
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    using namespace OndoTreeView;

    // A handle on no node: reads answer nothing, every change is refused.
    const Node none;
    check(none.isNull() && !none, "a default handle is null");
    check(none.text().isEmpty() && none.key().isEmpty(), "a null handle has no text or key");
    check(!none.setText(QStringLiteral("x")), "a null handle refuses a new text");
    check(none.parent().isNull() && none.childCount() == 0 && none.child(0).isNull(),
          "a null handle has no family");
    check(!none.setBackgroundColor(Color::fixed(Qt::red), RowState::Hot), "a null handle refuses a colour");
    check(Node(none) == none, "a copy of a handle equals it");

    const Color red = Color::fixed(QColor(255, 0, 0), 7);
    check(red.isFixed() && red.tag() == 7 && red.resolve(QPalette()) == QColor(255, 0, 0), "a fixed colour");
    check(Color().isNone() && !Color().resolve(QPalette()).isValid(), "no colour");

    IconImageSource icons({filledIcon(Qt::red), filledIcon(Qt::green)});
    check(icons.count() == 2 && icons.size() == QSize(16, 16), "an icon source counts its icons");
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        icons.paint(&painter, image.rect(), 2, ImageSource::Mode::Normal);
    }
    check(image.pixelColor(8, 8) == QColor(Qt::white), "an index out of range paints nothing");
    {
        QPainter painter(&image);
        icons.paint(&painter, image.rect(), 1, ImageSource::Mode::Normal);
    }
    check(image.pixelColor(8, 8) == QColor(Qt::green), "the icon source paints the icon asked for");

    // The headers' version, the package's and the loaded library's are one.
    const QString headers = QStringLiteral(ONDOTREEVIEW_VERSION_STRING);
    check(headers == QStringLiteral("%1.%2.%3")
                         .arg(ONDOTREEVIEW_VERSION_MAJOR)
                         .arg(ONDOTREEVIEW_VERSION_MINOR)
                         .arg(ONDOTREEVIEW_VERSION_PATCH),
          "the version string spells the version's numbers");
    check(headers == QLatin1String(CONSUMER_PACKAGE_VERSION), "the headers' version is the CMake package's");
    check(OndoTreeView::version() == headers, "the loaded library's version is the headers'");

    SquaresSource squares;
    const ImageSource& source = squares;
    check(source.count() == 3 && source.size() == QSize(8, 8), "a program's own image source");

    if (failures)
        return 1;
    std::puts("consumer: ok");
    return 0;
}
