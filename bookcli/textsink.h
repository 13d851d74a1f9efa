#pragma once

#include <QIODevice>
#include <QString>
#include <QStringView>

#include <functional>

namespace orinote::bookcli {

enum class TextEncoding {
    Utf8WithBom,  // what spreadsheet programs in Japan open correctly
    Utf8,
    Cp932,
};

// Collects text and writes it to a device in the chosen encoding, a large
// piece at a time, so that a whole book never has to sit in memory twice.
class TextSink {
public:
    TextSink(QIODevice &device, TextEncoding encoding);

    QString &text() { return pending_; }

    // Writes what has piled up once it is large. It may be called anywhere,
    // inside a value too: a last high surrogate waits for its pair.
    bool flushIfLarge();
    bool flush();

    // Appends a value a slice at a time through escape, writing between the
    // slices, so that a huge value never piles up whole in what is to write.
    static constexpr qsizetype kSliceUnits = 1 << 16;
    using Escape = std::function<void(QString &out, QStringView slice)>;
    bool appendInSlices(QStringView value, const Escape &escape);

private:
    QIODevice &device_;
    const TextEncoding encoding_;
    bool bomWritten_ = false;
    QString pending_;
};

}  // namespace orinote::bookcli
