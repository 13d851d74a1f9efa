/*
 * Buffers text in pending_ and encodes it in pieces of about 1 Mi UTF-16 units. Callers append
 * through text() or appendInSlices(); flushIfLarge() writes once the threshold is reached, and
 * flush() writes everything except a trailing high surrogate. For Utf8WithBom the byte order mark
 * goes out once, before the first piece.
 */
#include "textsink.h"

#include "cp932.h"

namespace orinote::bookcli {
namespace {

constexpr qsizetype kFlushUnits = 1 << 20;

bool WriteAll(QIODevice &device, const QByteArray &bytes)
{
    return device.write(bytes) == bytes.size();
}

}  // namespace

TextSink::TextSink(QIODevice &device, TextEncoding encoding) : device_(device), encoding_(encoding)
{
    // A quarter more room than the threshold, so appending a slice just below it does not make the
    // buffer grow.
    pending_.reserve(kFlushUnits + kFlushUnits / 4);
}

bool TextSink::flushIfLarge()
{
    return pending_.size() < kFlushUnits || flush();
}

bool TextSink::flush()
{
    if (encoding_ == TextEncoding::Utf8WithBom && !bomWritten_) {
        // Set before the write, so a failed BOM is never written a second time in the middle of
        // the text.
        bomWritten_ = true;
        if (!WriteAll(device_, QByteArrayLiteral("\xEF\xBB\xBF")))
            return false;
    }
    // A character is never cut in two: a last high surrogate goes with the next piece.
    const bool cut = !pending_.isEmpty() && pending_.back().isHighSurrogate();
    // Example: pending_ holds 5 units and ends in a high surrogate; 4 units are encoded and the
    // surrogate starts the next piece.
    const QStringView whole = QStringView(pending_).chopped(cut ? 1 : 0);
    const QByteArray bytes = encoding_ == TextEncoding::Cp932 ? EncodeCp932(whole) : whole.toUtf8();
    pending_.remove(0, whole.size());  // keeps its room, unlike clear()
    return WriteAll(device_, bytes);
}

bool TextSink::appendInSlices(QStringView value, const Escape &escape)
{
    for (qsizetype at = 0; at < value.size(); at += kSliceUnits) {
        escape(pending_, value.sliced(at, std::min(kSliceUnits, value.size() - at)));
        if (!flushIfLarge())
            return false;
    }
    return true;
}

}  // namespace orinote::bookcli
