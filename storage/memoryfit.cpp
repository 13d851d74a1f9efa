#include "memoryfit.h"

#include "sysfile.h"

#include <algorithm>

namespace orinote {
namespace {

// What a load takes besides the columns: its read buffers and some room.
constexpr qint64 kLoadOverhead = 8 << 20;

// Eight bytes of index a row, two a UTF-16 unit.
constexpr qint64 kRowBytes = 8;

}  // namespace

qint64 MemoryFor(const ColumnSize &size)
{
    return 2 * static_cast<qint64>(size.units) + kRowBytes * static_cast<qint64>(size.values);
}

MemoryFit CheckMemoryFit(const QStringList &paths, BookProgress *progress)
{
    MemoryFit fit;
    fit.sizes.resize(static_cast<size_t>(paths.size()));
    const qint64 available = sys::AvailableMemory();
    std::vector<qint64> bytes(static_cast<size_t>(paths.size()), 0);
    for (qsizetype k = 0; k < paths.size(); ++k) {
        sys::FileStatus status;
        if (sys::Status(paths[k], status) == 0 && status.exists && status.regular) {
            sys::File file;
            if (sys::OpenRegular(paths[k], file) == 0)
                sys::SizeOf(file, bytes[static_cast<size_t>(k)]);
        }
    }
    const auto largest = [&] {
        fit.tooLarge = static_cast<int>(std::max_element(bytes.begin(), bytes.end()) - bytes.begin());
        fit.tooLargeBytes = bytes[static_cast<size_t>(*fit.tooLarge)];
    };
    // Any file takes at least about its bytes: a two-byte character becomes
    // one UTF-16 unit, and nothing takes less.
    qint64 need = kLoadOverhead;
    for (const qint64 b : bytes)
        need += b;
    if (available >= 0 && need > available) {
        largest();
        return fit;
    }
    need = kLoadOverhead;
    for (qsizetype k = 0; k < paths.size(); ++k) {
        if (progress && progress->shouldStop())
            break;
        auto &size = fit.sizes[static_cast<size_t>(k)];
        size = MeasureColumnFile(paths[k], nullptr, progress);
        if (size)
            need += MemoryFor(*size);
    }
    if (available >= 0 && need > available) {
        largest();
        fit.sizes.assign(fit.sizes.size(), std::nullopt);
    }
    return fit;
}

QString SizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QStringLiteral("%1 バイト").arg(bytes);
    const char *const units[] = {"KB", "MB", "GB", "TB"};
    double size = static_cast<double>(bytes) / 1024;
    int unit = 0;
    while (size >= 1024 && unit < 3) {
        size /= 1024;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(size, 0, 'f', 1).arg(QLatin1String(units[unit]));
}

}  // namespace orinote
