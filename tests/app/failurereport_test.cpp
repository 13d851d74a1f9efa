#include "failurereport.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <vector>

namespace orinote::test {
namespace {

int argc = 1;
char program[] = "failurereport_test";
char *argv[] = {program, nullptr};

struct FailureCase {
    const char *name;
    std::function<void()> fail;
    QString named;  // what the message must say
};

const FailureCase Failures[] = {
    {"a standard exception names itself",
     [] { throw std::runtime_error("iconv cannot convert between CP932 and UTF-16"); },
     "iconv cannot convert between CP932 and UTF-16"},
    {"anything else is an unknown failure", [] { throw 42; }, "不明なエラー"},
};

// A failure that escapes a handler: the report names it and the program is
// ended with a non-zero status.
TEST(FailureReport, AFailureEscapingAHandlerIsNamedAndEndsTheProgram)
{
    QStringList shown;
    std::vector<int> ends;
    ReportingApplication app(argc, argv,
                             {[&](const QString &message) { shown << message; },
                              [&](int status) { ends.push_back(status); }});
    for (const FailureCase &c : Failures) {
        SCOPED_TRACE(c.name);
        shown.clear();
        ends.clear();
        QTimer::singleShot(0, &app, c.fail);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }));
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].contains(c.named)) << shown[0].toStdString();
        EXPECT_TRUE(shown[0].contains(QStringLiteral("終了します"))) << shown[0].toStdString();
        EXPECT_EQ(ends, std::vector<int>{EXIT_FAILURE});
    }
}

// The real ending, after a failure in a button's click handler. The program
// ends at once; unwinding through Qt's widget code leaves its objects behind,
// which only matters to a program that would go on.
TEST(FailureReport, TheProgramEndsAfterTheReportWithAFailureStatus)
{
    EXPECT_EXIT(
        {
            ReportingApplication app(argc, argv,
                                     {[](const QString &message) {
                                          std::fputs(message.toUtf8().constData(), stderr);
                                      },
                                      EndProgram});
            QPushButton button;
            QObject::connect(&button, &QPushButton::clicked,
                             [] { throw std::runtime_error("iconv_open failed"); });
            QTest::mouseClick(&button, Qt::LeftButton);
        },
        testing::ExitedWithCode(EXIT_FAILURE), "iconv_open failed");
}

}  // namespace
}  // namespace orinote::test
