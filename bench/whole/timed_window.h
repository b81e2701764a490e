// The programs tavrik-frame --timing and tavrik-preview --timing are measured against: each
// shows one window and reports it by the same rule as they do (shell/first_paint.h), so
// that a driver compares whole processes figure by figure.
#pragma once

#include "shell/first_paint.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <memory>

namespace tavrik::bench {

inline constexpr int kReadyPollMs = 2;
inline constexpr int kReadyLimitMs = 60000;

// Shows `window`. Once its first paint has been delivered, one more turn has run and `ready`
// (when given; asked every 2 ms from then on) answers true, prints "shown MS" since
// `started`; then closes and deletes the window, prints "released MS" since the close and
// answers 0. Answers 1 when `ready` is not true within a minute, after a line that says so.
inline int ShowTimed(std::unique_ptr<QWidget> window, TimingClock::time_point started,
                     const std::function<bool()>& ready = {}) {
    int status = 1;
    QTimer poll;
    const auto check = [&] {
        if (ready && !ready()) {
            if (MillisecondsSince(started) > kReadyLimitMs) {
                std::fprintf(stderr, "the window was not ready within %d ms\n", kReadyLimitMs);
                QCoreApplication::exit(1);
            }
            return;
        }
        poll.stop();
        PrintTimingLine("shown", MillisecondsSince(started));
        const TimingClock::time_point closing = TimingClock::now();
        window->close();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PrintTimingLine("released", MillisecondsSince(closing));
        status = 0;
        QCoreApplication::exit(0);
    };
    QObject::connect(&poll, &QTimer::timeout, check);
    const CFirstPaintWatch watch(window.get(), [&] {
        poll.start(kReadyPollMs);
        check();
    });
    window->show();
    QApplication::exec();
    return status;
}

}  // namespace tavrik::bench
