#include "inputtext.h"

#include "cp932.h"

namespace orinote::bookcli {

DecodedInput DecodeInput(QByteArray bytes, InputEncoding wanted)
{
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    const bool validUtf8 = wanted != InputEncoding::Cp932 && QByteArrayView(bytes).sliced(bom ? 3 : 0).isValidUtf8();
    if (wanted == InputEncoding::Cp932 || (wanted == InputEncoding::Auto && !validUtf8)) {
        // The code page has no U+FFFD of its own: each one stands for bad bytes.
        const QString text = DecodeCp932Replacing(bytes);
        return {text.toUtf8(), InputEncoding::Cp932, text.contains(QChar(0xFFFD))};
    }
    if (bom)
        bytes.remove(0, 3);
    if (validUtf8)
        return {std::move(bytes), InputEncoding::Utf8, false};
    return {QString::fromUtf8(bytes).toUtf8(), InputEncoding::Utf8, true};
}

QString EncodingName(InputEncoding encoding)
{
    return encoding == InputEncoding::Cp932 ? QStringLiteral("コードページ 932") : QStringLiteral("UTF-8");
}

}  // namespace orinote::bookcli
