// The yardstick of the start-up measure: the barest Qt Widgets program, one
// empty 800 x 600 window. Whatever it costs, every Qt window costs.

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.resize(800, 600);
    window.show();
    return app.exec();
}
