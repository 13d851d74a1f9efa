/*
 * Catches any exception that escapes event delivery in notify and turns it into one message. It
 * shows that message and ends the program through the FailureReport callbacks. The reporting_ flag
 * keeps a failure raised while the message box is up from starting a second report.
 */
#include "failurereport.h"

#include <QMessageBox>

#include <cstdlib>
#include <exception>

namespace orinote {

QString FailureMessage(const QString &failure)
{
    return QStringLiteral("予期しないエラーが起きたため、Orinote を終了します。\n\nエラーの内容: %1")
        .arg(failure.isEmpty() ? QStringLiteral("不明なエラー") : failure);
}

void ShowFailure(const QString &message)
{
    QMessageBox::critical(QApplication::activeWindow(), QStringLiteral("エラー"), message);
}

void EndProgram(int status)
{
    std::_Exit(status);
}

ReportingApplication::ReportingApplication(int &argc, char **argv, FailureReport report)
    : QApplication(argc, argv), report_(std::move(report))
{
}

bool ReportingApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &failure) {
        report(QString::fromLocal8Bit(failure.what()));
    } catch (...) {
        report(QString());
    }
    // Reached only after a caught failure, when the end callback has returned; the event then
    // counts as not handled.
    return false;
}

void ReportingApplication::report(const QString &failure)
{
    // Events go on while the message is on screen; a failure among them adds
    // nothing to the report.
    if (reporting_)
        return;
    reporting_ = true;
    report_.show(FailureMessage(failure));
    report_.end(EXIT_FAILURE);
    reporting_ = false;
}

}  // namespace orinote
