#pragma once

#include "bookjobwait.h"
#include "filebytes.h"
#include "secondstagewindow.h"
#include "shownvalues.h"
#include "stamps.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <utility>
#include <vector>

// Failures show texts, not the bytes of a QString.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace orinote::test {

// One SecondStage window over a temporary directory, with a clock the test
// sets and the messages collected instead of shown.
class SecondStageTest : public testing::Test {
protected:
    std::unique_ptr<SecondStageWindow> open(QWidget *owner = nullptr)
    {
        SecondStageSeams seams;
        seams.directory = QDir(dir.path());
        seams.clock = [this] { return now; };
        seams.messages.saveFailed = [this](QWidget *, const FileError &error) { saveFailures.push_back(error); };
        seams.messages.unstorable = [this](QWidget *, const QString &field, const QString &character) {
            refusals.emplace_back(field, character);
        };
        seams.messages.eraseFailed = [this](QWidget *, const FileError &error) { eraseFailures.push_back(error); };
        seams.stepHook = stepHook;
        return std::make_unique<SecondStageWindow>(owner, std::move(seams));
    }

    template <typename T>
    T *child(const QString &name) const
    {
        T *const found = window->findChild<T *>(name);
        if (!found)
            ADD_FAILURE() << "no control " << name.toStdString();
        return found;
    }

    // Clicks and waits for any Load, Save or Erase it started.
    void click(const QString &name) const
    {
        child<QAbstractButton>(name)->click();
        EXPECT_TRUE(WaitForBookJob(window.get())) << name.toStdString();
    }
    void type(const QString &name, const QString &text) const { child<QLineEdit>(name)->setText(text); }
    QString text(const QString &name) const { return child<QLineEdit>(name)->text(); }
    QListView *list(int column) const { return child<QListView>(QStringLiteral("List%1").arg(column)); }

    QStringList values(int column) const { return ShownValues(list(column)); }

    std::vector<QStringList> allValues() const
    {
        std::vector<QStringList> out;
        for (int column = 1; column <= 12; ++column)
            out.push_back(values(column));
        return out;
    }

    // Lets Timer1 tick with the clock set to the given time.
    bool tickAt(QTime time)
    {
        now = time;
        QLineEdit *const clockBox = child<QLineEdit>(QStringLiteral("Text22"));
        return QTest::qWaitFor([&] { return clockBox->text() == TimeText(time); }, 2000);
    }

    QTemporaryDir dir;
    QTime now{9, 5, 3};
    std::vector<FileError> saveFailures;
    std::vector<FileError> eraseFailures;
    StepHook stepHook;  // set before open()
    std::vector<std::pair<QString, QString>> refusals;
    std::unique_ptr<SecondStageWindow> window = open();
};

}  // namespace orinote::test
