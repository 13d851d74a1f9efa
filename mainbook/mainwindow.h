#pragma once

#include "book.h"
#include "bookjob.h"
#include "bookmessages.h"

#include <QDir>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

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

    // How a refused save or register is told to the user; message boxes by
    // default, tests observe them instead.
    using Messages = BookMessages;

    static constexpr int Columns = 7;

    // The book's files live in directory (the working directory by default).
    explicit MainWindow(Navigation navigation = {},
                        const QDir &directory = QDir(QStringLiteral(".")),
                        QWidget *parent = nullptr);

    // Runs before the window is first shown: the splash, then the placeholders.
    void runLoadStep(const std::function<void()> &splash);

    void setMessages(Messages messages);
    // Lets a test fail a step on disk.
    void setStepHook(StepHook hook);

private:
    void load();
    void enableBookButtons();
    void save();
    void erase();
    void registerRow();
    void clearFields();
    void convert();

    Book book_;
    const Navigation navigation_;
    Messages messages_;

    QToolButton *const command2_;   // 読込
    QToolButton *const command3_;   // 登録
    QToolButton *const command1_;   // 保存
    QToolButton *const command5_;   // 消去
    QToolButton *const command8_;   // クリアー (entry fields)
    QToolButton *const command6_;   // ヘルプ
    QToolButton *const command4_;   // 終了
    QToolButton *const command10_;  // Second
    const std::array<QLabel *, Columns> fieldLabels_;
    const std::array<QLineEdit *, Columns> fields_;
    const std::array<QLabel *, Columns> headings_;
    const std::array<QListView *, Columns> lists_;
    QLabel *const image1_;
    QLabel *const label6_;
    QPushButton *const command7_;  // 変換ボタン
    QPushButton *const command9_;  // クリアー (Text8)
    QPlainTextEdit *const text8_;
    // Last, so that its worker is waited for before the book goes.
    const std::unique_ptr<BookJob> job_;
};

}  // namespace orinote
