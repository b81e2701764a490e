// Work on a device file that is split in ranges: the ranges after the first go to Qt's global
// thread pool, whose threads stay from one step of a reading to the next (with the memory
// their allocator arenas already hold), and the first is done on the thread that asks.
#pragma once

#include <QThreadPool>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <vector>

namespace tavrik {

// The most threads a step of a big device's reading takes, this one among them: a user's
// machine has four cores or more.
inline constexpr int kMostDeviceFileThreads = 5;

// Where range `range` of `ranges` begins in work of `total` (bytes, variables, parts): the
// first range, done on the thread that asks, takes half as much again as each other, since a
// thread of the pool starts it later and on memory of its own that is not yet warm.
inline long long DeviceFileRangeStart(long long total, int range, int ranges) {
    return range <= 0 ? 0 : total * (2LL * range + 1) / (2LL * ranges + 1);
}

// How many ranges work of `total` is cut in: `asked` when above 0, else one for each
// `perRange` of it, at least one and at most kMostDeviceFileThreads.
inline int DeviceFileRangeCount(long long total, long long perRange, int asked) {
    return asked > 0 ? asked
                     : int(std::clamp<long long>(total / perRange, 1, kMostDeviceFileThreads));
}

// Where `ranges` ranges of about the same weight begin in `count` items of which `before(i)`
// (0 <= i <= count, never falling) weigh all before item i: 0, then for each further range the
// first item whose weight before reaches the range's start (DeviceFileRangeStart), and
// `count` at the end. No range is empty, so that there may be fewer.
template <typename Before>
std::vector<std::size_t> CutDeviceFileRanges(std::size_t count, int ranges, const Before& before) {
    std::vector<std::size_t> cuts{0};
    const long long first = before(0);
    for (int r = 1; r < ranges; ++r) {
        const long long start = first + DeviceFileRangeStart(before(count) - first, r, ranges);
        std::size_t cut = cuts.back();
        while (cut < count && before(cut) < start) ++cut;
        if (cut > cuts.back() && cut < count) cuts.push_back(cut);
    }
    cuts.push_back(count);
    return cuts;
}

// Calls range(i) for every i below `count` at once, range(0) here, and returns when all are
// done; an exception thrown by one is thrown again here.
inline void RunDeviceFileRanges(std::size_t count, const std::function<void(std::size_t)>& range) {
    std::vector<std::future<void>> others;
    others.reserve(count > 0 ? count - 1 : 0);
    for (std::size_t i = 1; i < count; ++i) {
        auto task = std::make_shared<std::packaged_task<void()>>([&range, i] { range(i); });
        others.push_back(task->get_future());
        // A pool that has no thread free runs it on this one rather than waiting.
        if (!QThreadPool::globalInstance()->tryStart([task] { (*task)(); })) (*task)();
    }
    if (count > 0) range(0);
    for (std::future<void>& other : others) other.get();
}

}  // namespace tavrik
