#pragma once

#include <QWidget>

#include <functional>

namespace orinote {

// The main window Form1 and its book of seven columns.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    // How the Help and Second buttons open their windows (modal, owned by us).
    struct Navigation {
        std::function<void(QWidget *owner)> openHelp;
        std::function<void(QWidget *owner)> openSecond;
    };

    explicit MainWindow(Navigation navigation = {}, QWidget *parent = nullptr);

    // Runs before the window is first shown: the splash, then the placeholders.
    void runLoadStep(const std::function<void()> &splash);

private:
    const Navigation navigation_;
};

}  // namespace orinote
