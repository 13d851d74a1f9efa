#pragma once

#include <QString>

#include <optional>

namespace orinote::bookcli {

// Why export must not write to path, in Japanese, or nothing when it may. A
// file named like a column file of either book, or the hidden file a save
// prepares beside one, is a book's own, whatever folder it is in; so is
// everything in a book's hidden folder. Both the path as given and where its
// symlinks lead count.
std::optional<QString> RefusedOutput(const QString &path);

}  // namespace orinote::bookcli
