// Prints where each named control of each window stands, in logical pixels,
// one line per control: "<window> <control> <left> <top> <width> <height>".
// The real-window test clicks where this says, so its positions come from the
// windows themselves rather than from a copy of their layout.
#include "fonts.h"
#include "helpwindow.h"
#include "mainwindow.h"
#include "secondstagewindow.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    orinote::InstallApplicationFonts();
    orinote::MainWindow form1;
    orinote::HelpWindow form2(nullptr);
    orinote::SecondStageWindow form3(nullptr);
    QTextStream out(stdout);
    for (const QWidget *window : {static_cast<QWidget *>(&form1), static_cast<QWidget *>(&form2),
                                  static_cast<QWidget *>(&form3)}) {
        for (const QWidget *control : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (control->objectName().isEmpty())
                continue;
            const QRect place = control->geometry();
            out << window->objectName() << ' ' << control->objectName() << ' ' << place.x() << ' '
                << place.y() << ' ' << place.width() << ' ' << place.height() << '\n';
        }
    }
    return 0;
}
