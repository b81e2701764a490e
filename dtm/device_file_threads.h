// Work on a device file that is split in ranges: the ranges after the first go to Qt's global
// thread pool, whose threads stay from one step of a reading to the next (with the memory
// their allocator arenas already hold), and the first is done on the thread that asks.
#pragma once

#include <QThreadPool>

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
