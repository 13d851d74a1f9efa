/*
 * Chooses which saved versions of a book to delete. After sorting by number, it keeps the
 * kKeepLastVersions highest numbers and, for each local calendar day from kKeepDailyDays - 1 days
 * ago through today, the highest-numbered version saved that day. Every other number is returned
 * in ascending order.
 */
#include "versionpolicy.h"

#include <algorithm>
#include <map>
#include <set>

namespace orinote {

std::vector<int> VersionsToDrop(std::vector<VersionStamp> versions, const QDateTime &now)
{
    std::sort(versions.begin(), versions.end(),
              [](const VersionStamp &a, const VersionStamp &b) { return a.number < b.number; });
    std::set<int> kept;
    // With fewer versions than kKeepLastVersions, every version is kept.
    const size_t last = std::min(versions.size(), static_cast<size_t>(kKeepLastVersions));
    for (size_t i = versions.size() - last; i < versions.size(); ++i)
        kept.insert(versions[i].number);

    // Days are the user's own days, not UTC ones.
    const QDate today = now.toLocalTime().date();
    // The window counts today: with 30 days, it starts 29 days back.
    const QDate firstDay = today.addDays(-(kKeepDailyDays - 1));
    std::map<QDate, int> newestOfDay;
    for (const VersionStamp &v : versions) {
        const QDate day = v.saved.toLocalTime().date();
        if (day >= firstDay && day <= today)
            newestOfDay[day] = v.number;  // sorted by number: the last one wins
    }
    for (const auto &entry : newestOfDay)
        kept.insert(entry.second);

    std::vector<int> dropped;
    for (const VersionStamp &v : versions) {
        if (!kept.count(v.number))
            dropped.push_back(v.number);
    }
    return dropped;
}

}  // namespace orinote
