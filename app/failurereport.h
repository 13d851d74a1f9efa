#pragma once

#include <QApplication>
#include <QString>

#include <functional>

namespace orinote {

// The message that names a failure no handler caught; an empty text is a
// failure that names nothing.
QString FailureMessage(const QString &failure);

// Shows the message in a box over the active window.
void ShowFailure(const QString &message);

// Ends the program at once. Nothing is lost: the program keeps nothing that a
// Save has not written.
[[noreturn]] void EndProgram(int status);

// How the report reaches the user and how the program ends after it; tests
// watch instead.
struct FailureReport {
    std::function<void(const QString &message)> show = ShowFailure;
    std::function<void(int status)> end = EndProgram;
};

// The application object. Every event passes through notify, so a failure
// that escapes a handler ends up here: it is reported and the program ends
// with a non-zero status.
class ReportingApplication : public QApplication {
    Q_OBJECT
public:
    ReportingApplication(int &argc, char **argv, FailureReport report = {});

    bool notify(QObject *receiver, QEvent *event) override;

private:
    void report(const QString &failure);

    FailureReport report_;
    bool reporting_ = false;
};

}  // namespace orinote
