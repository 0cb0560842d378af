#pragma once
// Timing for the benchmarks: wall and processor time of one call and how its thread spent the wall
// time, the median of several rounds, paired rounds of a reference and what is weighed against it,
// and the worker counts a throughput row is measured at.
#include <malloc.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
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

inline double clockSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The processor seconds every thread of this process has used so far. For work on one thread it is
// what the wall time would be on a quiet machine: a neighbour taking turns on the processors does not
// lengthen it.
inline double processorSeconds() { return clockSeconds(CLOCK_PROCESS_CPUTIME_ID); }

// The processor seconds the calling thread has used so far, to the nanosecond.
inline double threadSeconds() { return clockSeconds(CLOCK_THREAD_CPUTIME_ID); }

// The calling thread's processor seconds, and the seconds it spent ready to run while no processor
// was free for it (/proc/thread-self/schedstat), time a busy neighbour took from us that no work of
// ours needed; no wait where the kernel does not keep it. The running time comes from the thread's
// processor clock: the scheduler's own count of it can lag by a clock tick, longer than a short call.
struct ThreadClock {
    double running = 0;
    double queued = 0;
};

inline ThreadClock threadClock() {
    ThreadClock clock{threadSeconds(), 0};
    std::FILE* f = std::fopen("/proc/thread-self/schedstat", "r");
    if (!f) return clock;
    unsigned long long running = 0, queued = 0;
    if (std::fscanf(f, "%llu %llu", &running, &queued) == 2) clock.queued = static_cast<double>(queued) / 1e9;
    std::fclose(f);
    return clock;
}

inline double queuedSeconds() { return threadClock().queued; }

// The calling thread's page faults so far that needed no disk: fresh memory touched for the first time.
inline long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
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
        if (r > 0) ratios.push_back(m / r);  // a reference that took no time gives no ratio
    }
    double ratio() const { return median(ratios); }
    double referenceSeconds() const { return median(reference); }
    double measuredSeconds() const { return median(measured); }
};

// One call's wall and processor seconds, and how the calling thread spent the wall time: running,
// waiting for a processor, or off the processors altogether (waiting for the disk, a lock, a sleep).
struct Timing {
    double wall = 0;
    double processor = 0;  // every thread of the process
    double running = 0;    // the calling thread
    double queued = 0;
    // Wall time less the waits for a processor: the work and its waits for the disk, what a quiet
    // machine would take, for work on the calling thread that also waits for the disk.
    double unqueued() const { return wall - queued; }
    // The calling thread's time off the processors while it was not waiting for one.
    double blocked() const { return std::max(0.0, wall - running - queued); }
    Timing& operator/=(double n) {
        wall /= n;
        processor /= n;
        running /= n;
        queued /= n;
        return *this;
    }
};

// Started when made; elapsed() is the Timing since then, for a part of a call on this thread.
class Stopwatch {
public:
    Stopwatch() : thread_(threadClock()), processor_(processorSeconds()), wall_(std::chrono::steady_clock::now()) {}
    Timing elapsed() const {
        Timing t;
        t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_).count();
        t.processor = processorSeconds() - processor_;
        const ThreadClock thread = threadClock();
        t.running = thread.running - thread_.running;
        t.queued = thread.queued - thread_.queued;
        return t;
    }

private:
    ThreadClock thread_;
    double processor_;
    std::chrono::steady_clock::time_point wall_;
};

template <class F>
Timing timing(F&& f) {
    const Stopwatch watch;
    std::forward<F>(f)();
    return watch.elapsed();
}

// The same pairs in processor time, which a busy machine hardly moves (the figure to read and to judge
// a budget by when both sides run on one thread), in wall time, and for work on the calling thread
// that also waits for the disk: in wall time less the waits for a processor, and split into the
// thread's running time and its time blocked (two figures of one kind each, where the whole weighs
// them by how fast the disk is at the moment).
struct TimedPairs {
    Pairs processor, wall, unqueued, running, blocked;
    void add(const Timing& r, const Timing& m) {
        processor.add(r.processor, m.processor);
        wall.add(r.wall, m.wall);
        unqueued.add(r.unqueued(), m.unqueued());
        running.add(r.running, m.running);
        blocked.add(r.blocked(), m.blocked());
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

// `f` settled, then called `times` times in a row: the time of one call.
inline Timing settledTiming(const std::function<void()>& f, int times = 1) {
    settle(f);
    Timing t = timing([&] {
        for (int i = 0; i < times; ++i) f();
    });
    t /= times;
    return t;
}

// The processor seconds of one settled call of `f`, taken to plan the rounds; its parts are not kept.
inline double probeSeconds(const std::function<void()>& f) {
    settle(f);
    detail::settling() = true;
    const double t = timing(f).processor;
    detail::settling() = false;
    return t;
}

// Processor seconds of one part of a side, kept in `times`; the parts of settling and probing calls
// are not kept.
template <class F>
void timePart(std::vector<double>& times, F&& f) {
    const double start = processorSeconds();
    std::forward<F>(f)();
    if (!detail::settling()) times.push_back(processorSeconds() - start);
}

// How many calls of the shorter of two sides make one timing of it about as long as one call of the
// longer: a side of a few milliseconds against one of a few hundred is otherwise a single short reading
// beside a long one, its noise the pair's, and the two sides of a pair cover unequal stretches of the
// machine's time. {calls of the first, calls of the second}.
inline std::pair<int, int> balancedCalls(double first, double second) {
    static constexpr int most = 50;
    first = std::max(first, 1e-6);
    second = std::max(second, 1e-6);
    const auto times = [](double ratio) { return std::clamp(static_cast<int>(std::lround(ratio)), 1, most); };
    return {times(second / first), times(first / second)};
}

// Times `rounds` pairs of the reference and each side, each call settled, back to back: within a round
// each side gets a reference of its own, just before or just after it (which goes first turns each
// round), so a pair is never further apart than its two calls. The shorter of a side and the reference
// is called several times in a row for one timing (balancedCalls), measured once beforehand in
// processor time. Returns each side's pairs, in the time of one call.
inline std::vector<TimedPairs> pairedRounds(int rounds, const std::function<void()>& reference,
                                            const std::vector<std::function<void()>>& sides) {
    const double referenceOnce = probeSeconds(reference);
    std::vector<std::pair<int, int>> calls;
    for (const auto& side : sides) calls.push_back(balancedCalls(referenceOnce, probeSeconds(side)));
    std::vector<TimedPairs> pairs(sides.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t s = 0; s < sides.size(); ++s) {
            const auto [referenceCalls, sideCalls] = calls[s];
            Timing r, m;
            if (round % 2 == 0) {
                r = settledTiming(reference, referenceCalls);
                m = settledTiming(sides[s], sideCalls);
            } else {
                m = settledTiming(sides[s], sideCalls);
                r = settledTiming(reference, referenceCalls);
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
