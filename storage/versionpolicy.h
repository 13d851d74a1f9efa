#pragma once

#include <QDateTime>

#include <vector>

namespace orinote {

// How much history a book keeps: the last kKeepLastVersions versions, plus
// the newest version saved on each of the last kKeepDailyDays days, so never
// more than the two together.
constexpr int kKeepLastVersions = 20;
constexpr int kKeepDailyDays = 30;

struct VersionStamp {
    int number = 0;   // grows with every version kept
    QDateTime saved;  // when the book in it was written
};

// The numbers of the versions the history no longer keeps, oldest first.
std::vector<int> VersionsToDrop(std::vector<VersionStamp> versions, const QDateTime &now);

}  // namespace orinote
