#pragma once

#include "bookcolumn.h"
#include "inputtext.h"
#include "textsink.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <variant>
#include <vector>

namespace orinote::bookcli {

enum class Command { Help, Version, Export, Import, Check, Restore, Versions };
enum class ExportFormat { Csv, VCard, Json };

// What the command line asks for, already checked against each other.
struct Options {
    Command command = Command::Help;
    Command helpPage = Command::Help;  // help: the command whose page is asked for; Help for all
    QDir dir = QDir(QStringLiteral("."));
    std::vector<const BookDescription *> books;  // export and import: exactly one
    ExportFormat format = ExportFormat::Csv;
    TextEncoding exportEncoding = TextEncoding::Utf8WithBom;
    InputEncoding importEncoding = InputEncoding::Auto;
    QString outputFile;  // empty: standard output
    QString vdirFolder;  // export --format vcard: one file per card there
    QString inputFile;
    bool partial = false;  // export: a book with column files missing, those columns empty
    int version = 0;  // restore: the version to bring back; 0 the newest
};

struct UsageError {
    QString message;
};

// arguments as main receives them, the program's name first.
std::variant<Options, UsageError> ParseOptions(const QStringList &arguments);

QString HelpText();

}  // namespace orinote::bookcli
