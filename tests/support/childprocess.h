#pragma once

#include <QByteArray>

#include <functional>
#include <optional>

#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace orinote::test {

// Runs work in a forked copy of this process and returns what it wrote, or
// nothing when it did not finish within timeoutMs: then it is killed, so a
// call that hangs fails the test instead of blocking the suite.
inline std::optional<QByteArray> RunInChild(const std::function<QByteArray()> &work, int timeoutMs = 10000)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return std::nullopt;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const QByteArray result = work();
        const char *data = result.constData();
        qsizetype left = result.size();
        while (left > 0) {
            const ssize_t put = ::write(fds[1], data, static_cast<size_t>(left));
            if (put <= 0)
                ::_exit(2);
            data += put;
            left -= put;
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray got;
    bool finished = false;
    timespec start{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const long elapsed = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (elapsed >= timeoutMs)
            break;
        pollfd watched{fds[0], POLLIN, 0};
        if (::poll(&watched, 1, static_cast<int>(timeoutMs - elapsed)) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0) {
            finished = n == 0;
            break;
        }
        got.append(buffer, n);
    }
    ::close(fds[0]);
    if (!finished)
        ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!finished || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return got;
}

}  // namespace orinote::test
