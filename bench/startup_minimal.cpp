// The start-up benchmark's baseline: the smallest Qt Widgets program with a window of the main
// window's size, shown at once.

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    window.resize(739, 282); // the main window's stored client area, 11085 x 4230 twips
    window.show();
    return app.exec();
}
