#pragma once
// Timing for the benchmarks: wall time of one call, the median of several rounds, paired rounds of a
// reference and what is weighed against it, and the worker counts a throughput row is measured at.
#include <malloc.h>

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

namespace detail {
inline bool& settling() {
    static bool on = false;
    return on;
}
}  // namespace detail

// Seconds of `f` in the memory state a loop of `f` reaches, whatever ran before it: the memory earlier
// work left free goes back to the system, `f` runs once untimed and leaves its own free blocks, then
// `f` is timed. Without this a decode's largest buffers come from whatever the heap holds free: after
// other work grew the heap they come without page faults, in a loop of decodes (above the allocator's
// mapping threshold) they are fresh pages, and on a virtual machine that is a quarter of the decode.
inline void settle(const std::function<void()>& f) {
    ::malloc_trim(0);
    detail::settling() = true;
    f();
    detail::settling() = false;
}

inline double settledSeconds(const std::function<void()>& f) {
    settle(f);
    return seconds(f);
}

// Times one part of a side into `times`; the settling run's parts are not kept.
template <class F>
void timePart(std::vector<double>& times, F&& f) {
    const double s = seconds(std::forward<F>(f));
    if (!detail::settling()) times.push_back(s);
}

// Times the reference and every side once a round, each settled (settledSeconds), for `rounds` rounds,
// turning the order each round so that none always comes first; returns each side's pairs with the
// reference of its own round.
inline std::vector<Pairs> pairedRounds(int rounds, const std::function<void()>& reference,
                                       const std::vector<std::function<void()>>& sides) {
    std::vector<Pairs> pairs(sides.size());
    const std::size_t n = sides.size() + 1;
    std::vector<double> times(n);
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t which = (k + static_cast<std::size_t>(round)) % n;
            times[which] = settledSeconds(which == 0 ? reference : sides[which - 1]);
        }
        for (std::size_t s = 0; s < sides.size(); ++s) pairs[s].add(times[0], times[s + 1]);
    }
    return pairs;
}

inline Pairs pairedRounds(int rounds, const std::function<void()>& reference, const std::function<void()>& measured) {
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
