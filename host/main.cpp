#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ledgio"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Ledgio"));
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
