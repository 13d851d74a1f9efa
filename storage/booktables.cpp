/*
 * Builds the column table of each of the program's two books on first use and hands out references
 * to function-local statics, which live until the program ends. Callers may therefore keep the
 * returned references and pointers. Each column entry begins with its file name.
 */
#include "booktables.h"

namespace orinote {

const BookDescription &MainBook()
{
    static const BookDescription book{
        QStringLiteral("main"),
        QStringLiteral("メイン"),
        {
            {QStringLiteral("net.data"), QStringLiteral("名前:"), QStringLiteral("名前")},
            {QStringLiteral("net2.data"), QStringLiteral("E-mail:"), QStringLiteral("E-mail")},
            {QStringLiteral("net3.data"), QStringLiteral("E-mail(2:"), QStringLiteral("E-mail(2")},
            {QStringLiteral("net4.data"), QStringLiteral("URL:"), QStringLiteral("URL")},
            {QStringLiteral("net5.data"), QStringLiteral("その他:"), QStringLiteral("その他1")},
            {QStringLiteral("net6.data"), QStringLiteral("その他:"), QStringLiteral("その他2")},
            {QStringLiteral("net7.data"), QStringLiteral("その他:"), QStringLiteral("その他3")},
        },
    };
    return book;
}

const BookDescription &SecondStageBook()
{
    // The lambda fills the table by loop; C++ runs a function-local static's initializer once,
    // even if several threads call this at the same time.
    static const BookDescription book = [] {
        BookDescription second{QStringLiteral("second"), QStringLiteral("SecondStage"), {}};
        // The converted text of this book has no labels.
        second.columns.push_back({QStringLiteral("secondstage.data"), QString(), QStringLiteral("日付")});
        second.columns.push_back({QStringLiteral("secondstage2.data"), QString(), QStringLiteral("時刻")});
        // Pair p takes files 2p+1 and 2p+2: pair 1 gives secondstage3.data and secondstage4.data,
        // pair 5 gives secondstage11.data and secondstage12.data. The book ends with 12 columns.
        for (int pair = 1; pair <= 5; ++pair) {
            second.columns.push_back({QStringLiteral("secondstage%1.data").arg(2 * pair + 1), QString(),
                                      QStringLiteral("タイトル%1").arg(pair)});
            second.columns.push_back({QStringLiteral("secondstage%1.data").arg(2 * pair + 2), QString(),
                                      QStringLiteral("内容%1").arg(pair)});
        }
        return second;
    }();
    return book;
}

const std::vector<const BookDescription *> &AllBooks()
{
    // These pointers stay valid because they point at the other functions' statics.
    static const std::vector<const BookDescription *> books{&MainBook(), &SecondStageBook()};
    return books;
}

}  // namespace orinote
