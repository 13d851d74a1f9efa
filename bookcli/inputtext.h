#pragma once

#include <QByteArray>
#include <QString>

namespace orinote::bookcli {

enum class InputEncoding { Auto, Utf8, Cp932 };

struct DecodedInput {
    QByteArray utf8;
    InputEncoding used;     // Utf8 or Cp932
    bool hadInvalidBytes;   // bytes the encoding cannot read became U+FFFD
};

// Auto takes UTF-8, with or without a byte-order mark, when the bytes are
// valid UTF-8, and code page 932 otherwise. Code page 932 is decoded whole
// before any field is split: the second byte of 表, ソ and 能 is 0x5C.
DecodedInput DecodeInput(QByteArray bytes, InputEncoding wanted);

// How messages name an encoding.
QString EncodingName(InputEncoding encoding);

}  // namespace orinote::bookcli
