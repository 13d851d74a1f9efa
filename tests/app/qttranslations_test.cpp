// Under a Japanese locale Qt's own texts are Japanese too.
#include "qttranslations.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>

namespace orinote {
namespace {

// True when at least one character is hiragana or katakana (U+3040 to U+30FF) or a common CJK
// ideograph (U+4E00 to U+9FFF). One such character is enough, so text that mixes Japanese with
// Latin letters or punctuation still passes. Empty text gives false.
bool IsJapanese(const QString &text)
{
    for (const QChar c : text)
        if ((c >= u'\u3040' && c <= u'\u30ff') || (c >= u'\u4e00' && c <= u'\u9fff'))
            return true;
    return false;
}

TEST(QtTranslations, ContextMenusAndButtonsAreJapanese)
{
    // Both are ASSERTs so the test stops instead of reporting misleading text failures: the first
    // needs the locale taken from the environment, the second needs the translation files
    // installed.
    ASSERT_EQ(QLocale().language(), QLocale::Japanese) << "run under LC_ALL=ja_JP.UTF-8";
    ASSERT_TRUE(InstallQtTranslations()) << "Qt's Japanese translations (qt6-translations-l10n) are missing";

    QLineEdit field(QStringLiteral("text"));
    // The caller owns the menu returned by createStandardContextMenu, so the unique_ptr deletes
    // it.
    const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    ASSERT_FALSE(menu->actions().isEmpty());
    const QString first = menu->actions().first()->text();
    EXPECT_TRUE(IsJapanese(first)) << first.toStdString();

    QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    const QString cancel = buttons.button(QDialogButtonBox::Cancel)->text();
    EXPECT_TRUE(IsJapanese(cancel)) << cancel.toStdString();
}

TEST(QtTranslations, ALanguageQtHasNoTextsForChangesNothing)
{
    // The test expects InstallQtTranslations to report false for Swahili (Kenya).
    EXPECT_FALSE(InstallQtTranslations(QLocale(QLocale::Swahili, QLocale::Kenya)));
}

}  // namespace
}  // namespace orinote
