/*
 * Writes each sample through AppendJsonString inside a one-element array, parses it back with Qt's
 * JSON parser, and expects no parse error and the same string. The written text must also contain
 * no raw code unit below 0x20.
 */
#include "jsonwriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <gtest/gtest.h>

namespace orinote::bookcli {
namespace {

// Every value, read back by a strict parser, is the value itself.
TEST(JsonString, ReadsBackAsTheValue)
{
    // Samples include the null QString, quotes and backslashes, the named escapes, raw control
    // characters including NUL, and characters beyond the Basic Multilingual Plane.
    const QString values[] = {
        QString(),
        QStringLiteral("plain"),
        QStringLiteral("say \"hi\" \\ back\\"),
        QStringLiteral("a\nb\r\nc\td\be\ff"),
        QString(QChar(0x01)) + QChar(0x1F) + QChar(0x7F) + QChar(0),
        QStringLiteral("表ソ能①㈱～－ ｵﾘﾉｰﾄ 𠮷 😀"),
        QStringLiteral("</script> \u2028 \u2029"),
    };
    for (const QString &value : values) {
        QString json = QStringLiteral("[");
        AppendJsonString(json, value);
        json.append(u']');
        QJsonParseError error;
        const QJsonDocument parsed = QJsonDocument::fromJson(json.toUtf8(), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << json.toStdString();
        EXPECT_EQ(parsed.array().at(0).toString(), value) << json.toStdString();
        EXPECT_FALSE(std::any_of(json.begin(), json.end(), [](QChar c) { return c.unicode() < 0x20; }))
            << json.toStdString();
    }
}

}  // namespace
}  // namespace orinote::bookcli
