#pragma once
// Plain timed runs in one process: each benchmark measures its subject and a baseline on the
// same data in the same run and prints "figure NAME VALUE" lines.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

namespace Bench {

// Seconds of the fastest of `runs` runs of f (each run may prepare with setup first).
inline double bestOf(int runs, const std::function<void()>& f, const std::function<void()>& setup = {}) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        if (setup) setup();
        auto start = std::chrono::steady_clock::now();
        f();
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (s < best) best = s;
    }
    return best;
}

inline void figure(const std::string& name, double value) {
    std::printf("figure %s %.4f\n", name.c_str(), value);
    std::fflush(stdout);
}

// Resident memory of the process now, in MiB.
inline double residentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Peak resident memory of the process so far, in MiB.
inline double peakResidentMiB() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace Bench
