// What a person waits for, as a program reports it with --timing: from the start of main
// until a window is first seen, and from closing it until every window is gone. Qt alone,
// so that the programs it is measured against use the very same rule.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <functional>
#include <utility>

namespace tavrik {

using TimingClock = std::chrono::steady_clock;

inline double MillisecondsSince(TimingClock::time_point start) {
    return std::chrono::duration<double, std::milli>(TimingClock::now() - start).count();
}

// "shown 123.4" or "released 5.6" on standard error, at once.
inline void PrintTimingLine(const char* what, double milliseconds) {
    std::fprintf(stderr, "%s %.1f\n", what, milliseconds);
    std::fflush(stderr);
}

// Calls `painted` once, after the first paint event of a widget of `window` has been
// delivered and the event loop has turned once more: a window is painted in one pass of the
// backing store, so by then every widget of it has been drawn. The filter sits on the
// application, since the window's own paint event does not come when its children cover it.
class CFirstPaintWatch : public QObject {
public:
    CFirstPaintWatch(QWidget* window, std::function<void()> painted)
        : m_window(window), m_painted(std::move(painted)) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~CFirstPaintWatch() override { Stop(); }
    CFirstPaintWatch(const CFirstPaintWatch&) = delete;
    CFirstPaintWatch& operator=(const CFirstPaintWatch&) = delete;

    bool HasFired() const { return m_fired; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || m_seen || !watched->isWidgetType()) return false;
        if (!m_window || static_cast<QWidget*>(watched)->window() != m_window) return false;
        m_seen = true;
        Stop();
        QTimer::singleShot(0, this, [this] {
            m_fired = true;
            if (m_painted) m_painted();
        });
        return false;
    }

private:
    void Stop() {
        if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
    }

    QPointer<QWidget> m_window;
    std::function<void()> m_painted;
    bool m_seen = false;
    bool m_fired = false;
};

}  // namespace tavrik
