#pragma once
// Plain timed runs in one process: each benchmark measures its subject and a baseline on the
// same data in the same run and prints "figure NAME VALUE" lines.
//
// Quick mode: with VELMORA_BENCH_QUICK set (to anything but "" or "0"), a benchmark runs once at
// a small size, only to show that it builds and runs; its figures mean nothing. CI runs every
// bench_* program this way (a CTest test labelled "bench" in a build with VELMORA_BENCH=ON). A
// new benchmark follows it by taking every size from Bench::size(full, small) and timing with
// Bench::bestOf, which runs once in quick mode; it should finish within a few seconds then.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

namespace Bench {

inline bool quick() {
    const char* value = std::getenv("VELMORA_BENCH_QUICK");
    return value && *value && std::string(value) != "0";
}

// The size to measure at: `full` normally, `small` in quick mode.
inline int size(int full, int small) { return quick() ? small : full; }

// Seconds of the fastest of `runs` runs of f (each run may prepare with setup first); one run
// in quick mode.
inline double bestOf(int runs, const std::function<void()>& f, const std::function<void()>& setup = {}) {
    if (quick()) runs = 1;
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

// Peak resident memory since the last reset of the peak (writing "5" to /proc/self/clear_refs),
// in MiB.
inline double peakSinceResetMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

}  // namespace Bench
