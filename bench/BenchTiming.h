#pragma once

// Timing of compared variants: the CPU time of the calling thread (the wall
// clock swings twofold with the load of a shared machine), the variants run
// in interleaved rounds so that any drift touches them all alike, and each
// reported by its minimum and median.

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <malloc.h>
#include <string>
#include <vector>

namespace bench {

// Call first thing in main: one arena, no mmap for large blocks and no
// trimming, so that the figures do not swing with glibc's heap growth and
// give-back heuristics (page faults between rounds).
inline void pinAllocator()
{
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
}

inline double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

struct Variant
{
    std::string name;
    std::function<void()> run;
    std::vector<double> ms = {};

    double min() const { return *std::min_element(ms.begin(), ms.end()); }
    double median() const
    {
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

// Runs every variant once per round, `rounds` times, after `warmup` untimed rounds.
inline void runRounds(std::vector<Variant> &variants, int rounds, int warmup = 3)
{
    for (int r = 0; r < warmup; ++r)
        for (Variant &v : variants)
            v.run();
    for (int r = 0; r < rounds; ++r) {
        for (Variant &v : variants) {
            const double start = threadCpuMs();
            v.run();
            v.ms.push_back(threadCpuMs() - start);
        }
    }
}

// One line per variant, then each variant's ratio to the baseline (by min and by median).
inline void report(const std::vector<Variant> &variants, size_t baseline)
{
    std::printf("%-44s %10s %10s\n", "thread CPU time, ms", "min", "median");
    for (const Variant &v : variants)
        std::printf("%-44s %10.3f %10.3f\n", v.name.c_str(), v.min(), v.median());
    const Variant &base = variants.at(baseline);
    for (size_t i = 0; i < variants.size(); ++i) {
        if (i == baseline)
            continue;
        const Variant &v = variants[i];
        std::printf("ratio %-38s %10.2f %10.2f\n", (v.name + " / " + base.name).c_str(), v.min() / base.min(),
                    v.median() / base.median());
    }
}

} // namespace bench
