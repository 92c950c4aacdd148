#pragma once
// The process's resident memory as Linux tells it, for the commands that measure their peak.

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace velmora::bench {

// Starts the peak of the resident memory (VmHWM) anew from what the process holds now.
inline void ResetPeak() {
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// A line of /proc/self/status in kB, key with its colon ("VmHWM:"); -1 when it cannot be read.
inline long StatusKb(const char* key) {
    long kb = -1;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        const std::size_t length = std::strlen(key);
        while (std::fgets(line, sizeof line, f) != nullptr) {
            if (std::strncmp(line, key, length) == 0) kb = std::strtol(line + length, nullptr, 10);
        }
        std::fclose(f);
    }
    return kb;
}

}  // namespace velmora::bench
