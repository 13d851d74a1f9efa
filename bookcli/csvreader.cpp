#include "csvreader.h"

#include "inputtext.h"

#include <QString>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace orinote::bookcli {
namespace {

// A field's text goes to the visitor at most this many bytes at a time.
constexpr qsizetype kPartBytes = 64 << 10;
// How often the bytes behind the reading are given back.
constexpr qsizetype kConsumedEvery = 4 << 20;

// Whether a byte ends an unquoted field, or may not stand in one.
constexpr auto kStops = [] {
    std::array<bool, 256> stops{};
    for (const unsigned char c : {',', '\r', '\n', '"'})
        stops[c] = true;
    return stops;
}();

class Reader {
public:
    Reader(QByteArrayView utf8, CsvVisitor &visitor, const std::function<void(const char *)> &consumed)
        : at_(utf8.data()), end_(utf8.data() + utf8.size()), told_(at_), visitor_(visitor), consumed_(consumed)
    {
    }

    CsvRead read()
    {
        while (at_ < end_) {
            giveBack(at_);
            if (*at_ == '\r' || *at_ == '\n') {
                skipLineEnd();
                ++row_;
                continue;
            }
            if (!readRecord())
                return {stopped_ ? CsvOutcome::Stopped : CsvOutcome::Malformed, row_};
        }
        return {CsvOutcome::Complete, row_};
    }

private:
    // Fields up to the end of the line or of the input; false when stopped
    // or malformed.
    bool readRecord()
    {
        for (;;) {
            if (!(at_ < end_ && *at_ == '"' ? readQuoted() : readUnquoted()))
                return false;
            if (!tell(visitor_.fieldEnd(row_)))
                return false;
            if (at_ < end_ && *at_ == ',') {
                ++at_;
                continue;
            }
            if (!tell(visitor_.recordEnd(row_)))
                return false;
            ++row_;
            skipLineEnd();
            return true;
        }
    }

    bool readUnquoted()
    {
        const char *stop = at_;
        while (stop < end_ && !kStops[static_cast<unsigned char>(*stop)])
            ++stop;
        if (stop < end_ && *stop == '"')
            return false;
        const char *const begin = std::exchange(at_, stop);
        return hand(begin, stop);
    }

    // Runs between quotes go over whole; of a doubled quote, the first goes
    // with the run before it.
    bool readQuoted()
    {
        ++at_;
        for (;;) {
            const auto *quote = static_cast<const char *>(std::memchr(at_, '"', static_cast<size_t>(end_ - at_)));
            if (!quote)
                return false;
            const bool doubled = quote + 1 < end_ && quote[1] == '"';
            const char *const begin = at_;
            at_ = quote + 1;
            if (!hand(begin, doubled ? quote + 1 : quote))
                return false;
            if (!doubled)
                break;
            ++at_;
        }
        return at_ == end_ || *at_ == ',' || *at_ == '\r' || *at_ == '\n';
    }

    // Decodes bytes of a field and hands them over a part at a time, never
    // splitting a character.
    bool hand(const char *begin, const char *end)
    {
        while (begin < end) {
            const char *const stop = Utf8PieceEnd(begin, end, kPartBytes);
            const QByteArrayView bytes(begin, stop);
            if (scratch_.size() < bytes.size())  // UTF-16 never needs more units than UTF-8 has bytes
                scratch_.resize(bytes.size());
            QChar *const first = scratch_.data();
            const QChar *last = first;
            // Most text is plain ASCII, which needs no decoder.
            if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<signed char>(c) >= 0; }))
                last = std::transform(bytes.begin(), bytes.end(), first, [](char c) { return QChar(c); });
            else
                last = decoder_.appendToBuffer(first, bytes);
            if (!tell(visitor_.fieldPart(QStringView(first, last), row_)))
                return false;
            begin = stop;
            giveBack(begin);
        }
        return true;
    }

    // At CR, LF or the end of the input: CR LF is one line end.
    void skipLineEnd()
    {
        if (at_ == end_)
            return;
        const bool cr = *at_++ == '\r';
        if (cr && at_ < end_ && *at_ == '\n')
            ++at_;
    }

    void giveBack(const char *upTo)
    {
        if (consumed_ && upTo - told_ >= kConsumedEvery) {
            consumed_(upTo);
            told_ = upTo;
        }
    }

    bool tell(bool goOn)
    {
        stopped_ = !goOn;
        return goOn;
    }

    const char *at_;
    const char *const end_;
    const char *told_;
    CsvVisitor &visitor_;
    const std::function<void(const char *)> &consumed_;
    QStringDecoder decoder_{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
    QString scratch_;
    qsizetype row_ = 1;
    bool stopped_ = false;
};

}  // namespace

CsvRead ReadCsv(QByteArrayView utf8, CsvVisitor &visitor, const std::function<void(const char *)> &consumed)
{
    return Reader(utf8, visitor, consumed).read();
}

}  // namespace orinote::bookcli
