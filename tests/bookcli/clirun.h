/*
 * RunCli calls the command line's entry point in this process, with in-memory buffers standing for
 * standard output and standard error. It adds the program name as the first argument and returns
 * the exit code with both streams. Standard output is kept as bytes, and standard error is decoded
 * as UTF-8.
 */
#pragma once

#include "bookcli.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace orinote::test {

// One run of orinote-book in this process.
struct CliRun {
    int code = -1;
    QByteArray out;
    QString err;

    QString outText() const { return QString::fromUtf8(out); }
};

inline CliRun RunCli(const QStringList &arguments)
{
    QBuffer out, err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    CliRun run;
    run.code = bookcli::RunBookCli(QStringList{QStringLiteral("orinote-book")} + arguments, out, err);
    run.out = out.data();
    run.err = QString::fromUtf8(err.data());
    return run;
}

}  // namespace orinote::test
