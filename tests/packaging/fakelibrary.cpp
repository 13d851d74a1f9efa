// Stands in for a library a program needs. Loaded by mistake, it leaves a
// mark in the folder the program started in.
#include <fcntl.h>
#include <unistd.h>

__attribute__((constructor)) static void LeaveMark()
{
    const int fd = ::open("fake-library-loaded", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0)
        ::close(fd);
}
