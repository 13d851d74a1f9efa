#pragma once

#include "bookjob.h"

#include <QTest>
#include <QWidget>

namespace orinote::test {

// Lets a window's Load, Save or Erase run to its end, as a user would wait for it.
inline bool WaitForBookJob(const QWidget *window, int timeoutMs = 60000)
{
    const BookJob *const job = window->findChild<BookJob *>(QStringLiteral("BookJob"));
    return job && QTest::qWaitFor([job] { return !job->running(); }, timeoutMs);
}

}  // namespace orinote::test
