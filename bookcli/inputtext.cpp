#include "inputtext.h"

#include "cp932.h"

namespace orinote::bookcli {

DecodedInput DecodeInput(const QByteArray &bytes, InputEncoding wanted)
{
    QByteArrayView utf8 = bytes;
    if (utf8.startsWith("\xEF\xBB\xBF"))
        utf8 = utf8.sliced(3);
    const bool validUtf8 = wanted != InputEncoding::Cp932 && utf8.isValidUtf8();
    if (wanted == InputEncoding::Cp932 || (wanted == InputEncoding::Auto && !validUtf8)) {
        // The code page has no U+FFFD of its own: each one stands for bad bytes.
        const QString text = DecodeCp932(bytes);
        return {text.toUtf8(), InputEncoding::Cp932, text.contains(QChar(0xFFFD))};
    }
    if (validUtf8)
        return {utf8.toByteArray(), InputEncoding::Utf8, false};
    return {QString::fromUtf8(utf8).toUtf8(), InputEncoding::Utf8, true};
}

QString EncodingName(InputEncoding encoding)
{
    return encoding == InputEncoding::Cp932 ? QStringLiteral("コードページ 932") : QStringLiteral("UTF-8");
}

}  // namespace orinote::bookcli
