#include "mainwindow.h"

namespace orinote {

MainWindow::MainWindow(Navigation navigation, QWidget *parent)
    : QWidget(parent), navigation_(std::move(navigation))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Orinote Vre3.01"));
    resize(753, 494);
}

void MainWindow::runLoadStep(const std::function<void()> &splash)
{
    if (splash)
        splash();
}

}  // namespace orinote
