/*
 * Builds vCard 4.0 cards from main-book rows. VCardOf turns one row of shown cell texts into a
 * card, escaping values with EscapeVCardText and folding each line with FoldVCardLine, while
 * CardIds gives each row a UID derived from its values. ForEachVCard walks the book row by row and
 * hands each UID and card to a callback. WriteVCards uses it to batch cards into one stream, and
 * the vdir export uses it to write one file per card.
 */
#include "vcardwriter.h"

#include "bookrows.h"

#include <QStringList>
#include <QUuid>

#include <optional>
#include <utility>

namespace orinote::bookcli {
namespace {

// Column indexes of a main-book row, in the order VCardOf reads them.
enum MainColumn { Name, Email, Email2, Url, Other1, Other2, Other3 };

constexpr qsizetype kMaxOctets = 75;

// Fixed for good: every UID ever exported is derived from it.
constexpr QUuid kCardNamespace(0xd8953314, 0x97e3, 0x456b, 0xbc, 0xcb, 0x27, 0x7e, 0x2f, 0xc2, 0xe7, 0x1c);

bool IsSpace(QChar c)
{
    return c == u' ' || c == u'\u3000';
}

// Kana, kanji and the marks written among them (ー, 々, ・, half-width forms).
bool IsJapaneseScript(char32_t c)
{
    switch (QChar::script(c)) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
        return true;
    default:
        // Some marks in these ranges, such as the prolonged sound mark and the middle dot, do not
        // carry the Han, Hiragana or Katakana script, so the ranges are matched by code point.
        return (c >= 0x3001 && c <= 0x303F) || (c >= 0x30A0 && c <= 0x30FF) || (c >= 0xFF61 && c <= 0xFF9F);
    }
}

// Family and given name, when the name is written in Japanese script with
// exactly one space between them. Other names have no order every reader
// agrees on (John Smith, Doe, John), so they are left to FN.
std::optional<std::pair<QStringView, QStringView>> SplitJapaneseName(QStringView name)
{
    // at is the index of the single space, or -1 while none has been seen.
    qsizetype at = -1;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (IsSpace(name[i])) {
            if (at >= 0)
                return std::nullopt;
            at = i;
            continue;
        }
        char32_t c = name[i].unicode();
        if (name[i].isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(name[i], name[i + 1]);
            ++i;
        }
        if (!IsJapaneseScript(c))
            return std::nullopt;
    }
    if (at <= 0 || at == name.size() - 1)
        return std::nullopt;
    return std::pair{name.first(at), name.sliced(at + 1)};
}

void AddLine(QByteArray &card, QStringView property, const QString &value)
{
    // The property name and value are joined before folding, so the 75-octet limit counts the name
    // as well.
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
            // A CR LF pair counts as one break, so a Windows line end becomes one \n escape, not
            // two.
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
    // Example: a 200-octet ASCII line gives 75 octets, then 74 after the leading space, then the
    // last 51, in three lines.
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

QString CardIds::next(const QStringList &row)
{
    // Each value with its length in front, so that no two rows read alike.
    QByteArray name;
    for (const QString &value : row) {
        const QByteArray bytes = value.toUtf8();
        name += QByteArray::number(bytes.size()) + ':' + bytes;
    }
    const QUuid content = QUuid::createUuidV5(kCardNamespace, name);
    // The first row with this content gets the plain content UUID; the second equal row hashes
    // name#1 and the third name#2, so adding a later duplicate never moves an earlier UID.
    const int earlier = seen_[content]++;
    const QUuid id =
        earlier == 0 ? content : QUuid::createUuidV5(kCardNamespace, name + '#' + QByteArray::number(earlier));
    return id.toString(QUuid::WithoutBraces);
}

QByteArray VCardOf(const QStringList &row, const QString &uid)
{
    // A row shorter than the seven main-book columns reads as empty for the columns it lacks.
    const auto value = [&row](int k) { return k < row.size() ? QStringView(row[k]) : QStringView(); };
    QByteArray card = "BEGIN:VCARD\r\nVERSION:4.0\r\n";
    AddLine(card, u"UID", uid);

    // Address books drop or cannot show a card without a name.
    QStringView fn;
    for (const int k : {Name, Email, Email2, Url, Other1, Other2, Other3}) {
        if (!value(k).isEmpty()) {
            fn = value(k);
            break;
        }
    }
    AddLine(card, u"FN", fn.isEmpty() ? QStringLiteral("(名前なし)") : EscapeVCardText(fn));
    if (const auto parts = SplitJapaneseName(value(Name)))
        AddLine(card, u"N", EscapeVCardText(parts->first) + u';' + EscapeVCardText(parts->second) + QStringLiteral(";;;"));
    bool preferred = false;
    for (const int k : {Email, Email2}) {
        if (value(k).isEmpty())
            continue;
        // The first e-mail present, Email or else Email2, is marked PREF=1.
        AddLine(card, preferred ? u"EMAIL" : u"EMAIL;PREF=1", EscapeVCardText(value(k)));
        preferred = true;
    }
    if (!value(Url).isEmpty())
        AddLine(card, u"URL", EscapeVCardText(value(Url)));
    QStringList notes;
    for (const int k : {Other1, Other2, Other3}) {
        if (!value(k).isEmpty())
            notes.append(value(k).toString());
    }
    if (!notes.isEmpty())
        AddLine(card, u"NOTE", EscapeVCardText(notes.join(u'\n')));
    card += "END:VCARD\r\n";
    return card;
}

bool ForEachVCard(const Book &book, const std::function<bool(const QString &uid, const QByteArray &card)> &take)
{
    CardIds ids;
    QStringList row;
    QString shown;
    const qsizetype rows = RowCount(book);
    for (qsizetype r = 0; r < rows; ++r) {
        // row is cleared and refilled with each row's shown cells, in column order.
        row.clear();
        for (int k = 0; k < book.columnCount(); ++k)
            row.append(ShownCell(book, r, k, shown).toString());
        const QString uid = ids.next(row);
        if (!take(uid, VCardOf(row, uid)))
            return false;
    }
    return true;
}

bool WriteVCards(const Book &book, QIODevice &device)
{
    QByteArray pending;
    const bool written = ForEachVCard(book, [&](const QString &, const QByteArray &card) {
        pending += card;
        // Cards pile up until the batch passes 1 MiB, then go to the device in one write; whatever
        // is left goes out after the walk.
        if (pending.size() <= (1 << 20))
            return true;
        const bool ok = device.write(pending) == pending.size();
        pending.truncate(0);
        return ok;
    });
    // Once a batch write has failed, the rest is not written.
    return written && device.write(pending) == pending.size();
}

}  // namespace orinote::bookcli
