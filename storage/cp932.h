#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace orinote {

// Code page 932 as Microsoft defines it (glibc's "CP932" table), not the IBM
// table behind Qt's own "Shift_JIS" converter.

// Every byte that does not start a valid character becomes U+FFFD, and
// decoding goes on with the next byte, so one bad byte never hides the rest.
QString DecodeCp932(QByteArrayView bytes);

// A character the code page cannot hold becomes "?".
QByteArray EncodeCp932(QStringView text);

struct UnstorableChar {
    qsizetype position;  // in UTF-16 units
    QString character;   // the whole character, surrogate pair included
};

// The first character of text that code page 932 cannot hold, if any.
std::optional<UnstorableChar> FindUnstorable(QStringView text);

}  // namespace orinote
