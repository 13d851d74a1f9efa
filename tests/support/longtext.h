#pragma once

#include <QByteArray>
#include <QString>

namespace orinote::test {

// 40,000 characters, past Qt's default field cap of 32,767, mixing Japanese
// and ASCII; and the quoted line that stores it in code page 932.
inline QString LongText()
{
    return QStringLiteral("あいうえおabcde").repeated(4000);
}

inline QByteArray LongTextLine()
{
    return "\"" + QByteArray("\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8" "abcde").repeated(4000) + "\"\r\n";
}

}  // namespace orinote::test
