// The yardstick for scripts/probe: the smallest Qt Widgets window, a label in a panel-sized
// widget, built with the same Qt and flags as the app.
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare Qt window"));
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("A bare Qt Widgets window"), &window));
    window.resize(320, 480);
    window.show();
    return app.exec();
}
