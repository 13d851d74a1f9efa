/*
 * Scans /proc/self/status for the line starting with field; atol skips the spaces after it and
 * stops at " kB", and 0 comes back when the file or field is missing.
 */
#include "processmemory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orinote::bench {

long StatusKiB(const char *field)
{
    long value = 0;
    if (FILE *f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        const size_t length = std::strlen(field);
        while (std::fgets(line, sizeof line, f)) {
            if (std::strncmp(line, field, length) == 0) {
                value = std::atol(line + length);
                break;
            }
        }
        std::fclose(f);
    }
    return value;
}

}  // namespace orinote::bench
