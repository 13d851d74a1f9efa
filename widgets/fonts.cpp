#include "fonts.h"

#include <QApplication>
#include <QFont>

namespace orinote {

void InstallApplicationFonts()
{
    // IPA P Gothic has the metrics of the usual Japanese system font.
    const QStringList japanese{QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"),
                               QStringLiteral("Noto Sans CJK JP")};
    QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"), japanese);
    QFont::insertSubstitutions(QStringLiteral("Abadi MT Condensed Light"),
                               {QStringLiteral("DejaVu Sans Condensed"),
                                QStringLiteral("Liberation Sans Narrow")});
    QFont font(japanese.first());
    font.setFamilies(japanese);
    font.setPixelSize(12);
    QApplication::setFont(font);
}

}  // namespace orinote
