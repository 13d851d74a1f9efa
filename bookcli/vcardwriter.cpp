#include "vcardwriter.h"

#include "bookrows.h"

#include <QStringList>

#include <optional>
#include <utility>

namespace orinote::bookcli {
namespace {

enum MainColumn { Name, Email, Email2, Url, Other1, Other2, Other3 };

constexpr qsizetype kMaxOctets = 75;

bool IsSpace(QChar c)
{
    return c == u' ' || c == u'\u3000';
}

// Family and given name, when the name holds exactly one space between them.
std::optional<std::pair<QStringView, QStringView>> SplitName(QStringView name)
{
    qsizetype at = -1;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (!IsSpace(name[i]))
            continue;
        if (at >= 0)
            return std::nullopt;
        at = i;
    }
    if (at <= 0 || at == name.size() - 1)
        return std::nullopt;
    return std::pair{name.first(at), name.sliced(at + 1)};
}

void AddLine(QByteArray &card, QStringView property, const QString &value)
{
    card += FoldVCardLine(property.toUtf8() + ':' + value.toUtf8());
}

}  // namespace

QString EscapeVCardText(QStringView value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\\' || c == u',' || c == u';') {
            out.append(u'\\');
            out.append(c);
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < value.size() && value[i + 1] == u'\n')
                ++i;
            out.append(u"\\n");
        } else {
            out.append(c);
        }
    }
    return out;
}

QByteArray FoldVCardLine(const QByteArray &line)
{
    QByteArray out;
    out.reserve(line.size() + line.size() / 24 + 2);
    qsizetype start = 0;
    qsizetype room = kMaxOctets;
    while (line.size() - start > room) {
        qsizetype cut = start + room;
        // Never start the next piece on a continuation byte (10xxxxxx).
        while (cut > start && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;
        out += QByteArrayView(line).sliced(start, cut - start);
        out += "\r\n ";
        start = cut;
        room = kMaxOctets - 1;  // the leading space counts
    }
    out += QByteArrayView(line).sliced(start);
    out += "\r\n";
    return out;
}

QByteArray VCardOf(const QStringList &row)
{
    const auto value = [&row](int k) { return k < row.size() ? QStringView(row[k]) : QStringView(); };
    QByteArray card = "BEGIN:VCARD\r\nVERSION:4.0\r\n";

    QStringView fn = value(Name);
    if (fn.isEmpty())
        fn = !value(Email).isEmpty() ? value(Email) : value(Email2);
    AddLine(card, u"FN", EscapeVCardText(fn));
    if (const auto parts = SplitName(value(Name)))
        AddLine(card, u"N", EscapeVCardText(parts->first) + u';' + EscapeVCardText(parts->second) + QStringLiteral(";;;"));
    for (const int k : {Email, Email2}) {
        if (!value(k).isEmpty())
            AddLine(card, u"EMAIL", EscapeVCardText(value(k)));
    }
    if (!value(Url).isEmpty())
        AddLine(card, u"URL", EscapeVCardText(value(Url)));
    if (!value(Other1).isEmpty() || !value(Other2).isEmpty() || !value(Other3).isEmpty()) {
        const QString note = QStringList{value(Other1).toString(), value(Other2).toString(), value(Other3).toString()}
                                 .join(u'\n');
        AddLine(card, u"NOTE", EscapeVCardText(note));
    }
    card += "END:VCARD\r\n";
    return card;
}

bool WriteVCards(const Book &book, QIODevice &device)
{
    QByteArray pending;
    QStringList row;
    QString shown;
    const qsizetype rows = RowCount(book);
    for (qsizetype r = 0; r < rows; ++r) {
        row.clear();
        for (int k = 0; k < book.columnCount(); ++k)
            row.append(ShownCell(book, r, k, shown).toString());
        pending += VCardOf(row);
        if (pending.size() > (1 << 20)) {
            if (device.write(pending) != pending.size())
                return false;
            pending.truncate(0);
        }
    }
    return device.write(pending) == pending.size();
}

}  // namespace orinote::bookcli
