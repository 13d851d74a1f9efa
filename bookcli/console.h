#pragma once

#include <QIODevice>
#include <QString>

namespace orinote::bookcli {

enum ExitCode { kSuccess = 0, kFailure = 1, kUsageError = 2 };

// Where a command reports: what the user asked for on out, everything that
// went wrong on err; both in UTF-8, one line per call.
struct Console {
    QIODevice &out;
    QIODevice &err;

    void print(const QString &line) const { out.write((line + u'\n').toUtf8()); }
    void complain(const QString &line) const { err.write((line + u'\n').toUtf8()); }
};

}  // namespace orinote::bookcli
