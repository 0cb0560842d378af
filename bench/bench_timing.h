#pragma once
// Timing for the benchmarks: wall and processor time of one call, the median of several rounds, paired
// rounds of a reference and what is weighed against it, and the worker counts a throughput row is
// measured at.
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "core/base/processors.h"

namespace orvane::bench {

template <class F>
double seconds(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The processor seconds every thread of this process has used so far. For work on one thread it is
// what the wall time would be on a quiet machine: a neighbour taking turns on the processors does not
// lengthen it.
inline double processorSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Measurements of a reference and of what is weighed against it, taken back to back in pairs: the
// machine runs at one speed within a pair, so the median of the pairs' ratios holds while a busy
// neighbour slows everything for a while, where a ratio of two medians swings with the load.
struct Pairs {
    std::vector<double> reference, measured, ratios;
    void add(double r, double m) {
        reference.push_back(r);
        measured.push_back(m);
        ratios.push_back(m / r);
    }
    double ratio() const { return median(ratios); }
    double referenceSeconds() const { return median(reference); }
    double measuredSeconds() const { return median(measured); }
};

// One call's wall and processor seconds.
struct Timing {
    double wall = 0;
    double processor = 0;
};

template <class F>
Timing timing(F&& f) {
    Timing t;
    const double processor = processorSeconds();
    t.wall = seconds(std::forward<F>(f));
    t.processor = processorSeconds() - processor;
    return t;
}

// The same pairs in processor time, which a busy machine hardly moves (the figure to read and to judge
// a budget by when both sides run on one thread), and in wall time.
struct TimedPairs {
    Pairs processor, wall;
    void add(const Timing& r, const Timing& m) {
        processor.add(r.processor, m.processor);
        wall.add(r.wall, m.wall);
    }
};

namespace detail {
inline bool& settling() {
    static bool on = false;
    return on;
}
}  // namespace detail

// Runs `f` once untimed in the memory state a loop of `f` reaches, whatever ran before it: the memory
// earlier work left free goes back to the system, and `f` leaves its own free blocks for the timed
// call that follows. Without this a decode's largest buffers come from whatever the heap holds free:
// after other work grew the heap they come without page faults, in a loop of decodes (above the
// allocator's mapping threshold) they are fresh pages, and on a virtual machine that is a quarter of
// the decode.
inline void settle(const std::function<void()>& f) {
    ::malloc_trim(0);
    detail::settling() = true;
    f();
    detail::settling() = false;
}

inline Timing settledTiming(const std::function<void()>& f) {
    settle(f);
    return timing(f);
}

// Processor seconds of one part of a side, kept in `times`; the settling run's parts are not kept.
template <class F>
void timePart(std::vector<double>& times, F&& f) {
    const double start = processorSeconds();
    std::forward<F>(f)();
    if (!detail::settling()) times.push_back(processorSeconds() - start);
}

// Times `rounds` pairs of the reference and each side, each call settled, back to back: within a round
// each side gets a reference of its own, just before or just after it (which goes first turns each
// round), so a pair is never further apart than its two calls. Returns each side's pairs.
inline std::vector<TimedPairs> pairedRounds(int rounds, const std::function<void()>& reference,
                                            const std::vector<std::function<void()>>& sides) {
    std::vector<TimedPairs> pairs(sides.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t s = 0; s < sides.size(); ++s) {
            Timing r, m;
            if (round % 2 == 0) {
                r = settledTiming(reference);
                m = settledTiming(sides[s]);
            } else {
                m = settledTiming(sides[s]);
                r = settledTiming(reference);
            }
            pairs[s].add(r, m);
        }
    }
    return pairs;
}

inline TimedPairs pairedRounds(int rounds, const std::function<void()>& reference,
                               const std::function<void()>& measured) {
    return pairedRounds(rounds, reference, std::vector<std::function<void()>>{measured}).front();
}

// 1, 2, 4 and every processor this process may run on (its affinity, not the machine), none above that.
inline std::vector<int> workerWidths() {
    const int usable = usableProcessors();
    std::vector<int> widths;
    for (int w : {1, 2, 4, usable})
        if (w <= usable && std::find(widths.begin(), widths.end(), w) == widths.end()) widths.push_back(w);
    std::sort(widths.begin(), widths.end());
    return widths;
}

}  // namespace orvane::bench
