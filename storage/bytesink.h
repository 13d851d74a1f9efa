#pragma once

#include <QByteArrayView>

#include <functional>

namespace orinote {

// Takes bytes a piece at a time, each valid only during the call. A non-zero
// result (an errno value, or the caller's own code) stops whoever is making
// them, who returns it.
using ByteSink = std::function<int(QByteArrayView bytes)>;

}  // namespace orinote
