#pragma once

namespace orinote::bench {

// A figure of this process's memory from /proc/self/status, in KiB:
// field is "VmHWM:" (peak resident) or "VmRSS:" (resident now).
long StatusKiB(const char *field);

}  // namespace orinote::bench
