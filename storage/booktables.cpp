#include "booktables.h"

namespace orinote {

const ColumnTable &MainBookColumns()
{
    static const ColumnTable table{
        {QStringLiteral("net.data"), QStringLiteral("名前:")},
        {QStringLiteral("net2.data"), QStringLiteral("E-mail:")},
        {QStringLiteral("net3.data"), QStringLiteral("E-mail(2:")},
        {QStringLiteral("net4.data"), QStringLiteral("URL:")},
        {QStringLiteral("net5.data"), QStringLiteral("その他:")},
        {QStringLiteral("net6.data"), QStringLiteral("その他:")},
        {QStringLiteral("net7.data"), QStringLiteral("その他:")},
    };
    return table;
}

const ColumnTable &SecondStageColumns()
{
    static const ColumnTable table = [] {
        ColumnTable columns{{QStringLiteral("secondstage.data"), QString()}};
        for (int k = 2; k <= 12; ++k)
            columns.push_back({QStringLiteral("secondstage%1.data").arg(k), QString()});
        return columns;
    }();
    return table;
}

}  // namespace orinote
