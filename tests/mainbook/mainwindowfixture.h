/*
 * Builds a MainWindow over a fresh temporary directory and swaps its message and navigation
 * callbacks for ones that record into vectors. Tests then check failures and help or second-stage
 * requests by reading those vectors. Helpers find named children, click buttons and wait for any
 * book job, read what a list shows, fill the fields and select list rows.
 */
#pragma once

#include "bookjobwait.h"
#include "mainwindow.h"
#include "shownvalues.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace orinote::test {

// Form1 over a temporary directory, built without the splash, with its
// messages recorded instead of shown.
class MainWindowTest : public testing::Test {
protected:
    // One report of a field and the character in it that could not be stored.
    struct Unstorable {
        QString field;
        QString character;
    };

    MainWindowTest() : window_(navigation(), QDir(dir_.path()))
    {
        // In order, these record save failures, unstorable characters, erase failures and files
        // too large to read.
        window_.setMessages({
            [this](QWidget *, const FileError &error) { saveFailures_.push_back(error); },
            [this](QWidget *, const QString &field, const QString &character) {
                unstorable_.push_back({field, character});
            },
            [this](QWidget *, const FileError &error) { eraseFailures_.push_back(error); },
            [this](QWidget *, const TooLargeFile &file) { tooLarge_.push_back(file); },
        });
        window_.runLoadStep({});
    }

    MainWindow::Navigation navigation()
    {
        // Help and the second stage each record the widget passed as owner.
        return {[this](QWidget *owner) { helpOwners_.push_back(owner); },
                [this](QWidget *owner) { secondOwners_.push_back(owner); }};
    }

    // A missing child gives a non-fatal failure naming it, and null is still returned.
    template <typename T = QWidget>
    T *child(const QString &name)
    {
        T *found = window_.findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    // Clicks and waits for any Load, Save or Erase it started.
    void click(const QString &name)
    {
        child<QAbstractButton>(name)->click();
        EXPECT_TRUE(WaitForBookJob(&window_)) << name.toStdString();
    }
    QLineEdit *field(int k) { return child<QLineEdit>(QStringLiteral("Text%1").arg(k)); }
    QListView *list(int k) { return child<QListView>(QStringLiteral("List%1").arg(k)); }
    // Uses findChild directly because child() is not const.
    QStringList values(int k) const
    {
        return ShownValues(window_.findChild<QListView *>(QStringLiteral("List%1").arg(k)));
    }
    QString text8() { return child<QPlainTextEdit>(QStringLiteral("Text8"))->toPlainText(); }
    QString path(const QString &fileName) const { return dir_.filePath(fileName); }

    // row.value returns an empty string past the end, so a short row clears the remaining fields.
    void fillFields(const QStringList &row)
    {
        for (int k = 1; k <= 7; ++k)
            field(k)->setText(row.value(k - 1));
    }

    // row is 0-based; this sets the list's current index.
    void select(int k, int row) { list(k)->setCurrentIndex(list(k)->model()->index(row, 0)); }

    // Declared before window_, so it is built first and its path exists when window_ is
    // constructed from it.
    QTemporaryDir dir_;
    MainWindow window_;
    std::vector<FileError> saveFailures_;
    std::vector<Unstorable> unstorable_;
    std::vector<FileError> eraseFailures_;
    std::vector<TooLargeFile> tooLarge_;
    std::vector<QWidget *> helpOwners_;
    std::vector<QWidget *> secondOwners_;
};

}  // namespace orinote::test
