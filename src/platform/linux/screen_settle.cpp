#include "platform/linux/screen_settle.h"

#include <gdk/gdk.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/linux/gobject_ptr.h"

namespace vk::gtk {
namespace {

// How long the display takes to show one frame; 60 frames a second when it does not say.
std::chrono::milliseconds framePeriod(GdkDisplay* display) {
    GdkMonitor* monitor = display != nullptr ? gdk_display_get_primary_monitor(display) : nullptr;
    if (monitor == nullptr && display != nullptr && gdk_display_get_n_monitors(display) > 0) {
        monitor = gdk_display_get_monitor(display, 0);
    }
    const int milliHertz = monitor != nullptr ? gdk_monitor_get_refresh_rate(monitor) : 0;
    const long long rate = milliHertz > 0 ? milliHertz : 60000;
    return std::chrono::milliseconds((1000000 + rate - 1) / rate);
}

// One wait: finished when every part has come (a frame of each of our windows, one
// refresh period) or when the limit is reached, whichever is first.
class Settle {
  public:
    explicit Settle(std::function<void()> then) : then_(std::move(then)) {}

    void expectFrameOf(GdkFrameClock* clock, const std::shared_ptr<Settle>& self) {
        ++pending_;
        const gulong handler = g_signal_connect_data(
            clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer data) {
                (*static_cast<std::shared_ptr<Settle>*>(data))->partCame();
            }),
            // GLib owns this copy and hands it back when the handler is disconnected.
            std::make_unique<std::shared_ptr<Settle>>(self).release(),
            [](gpointer data, GClosure*) {
                std::unique_ptr<std::shared_ptr<Settle>>(
                    static_cast<std::shared_ptr<Settle>*>(data));
            },
            GConnectFlags{});
        clocks_.emplace_back(retain(clock), handler);
        gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_AFTER_PAINT);
    }

    void expectAfter(std::chrono::milliseconds delay, const std::shared_ptr<Settle>& self) {
        ++pending_;
        addTimeout(delay, self, [](Settle& settle) { settle.partCame(); });
    }

    void finishAfter(std::chrono::milliseconds limit, const std::shared_ptr<Settle>& self) {
        addTimeout(limit, self, [](Settle& settle) { settle.finish(); });
    }

  private:
    using Step = void (*)(Settle&);
    struct Timeout {
        std::shared_ptr<Settle> settle;
        Step step;
    };

    static void addTimeout(std::chrono::milliseconds delay, const std::shared_ptr<Settle>& self,
                           Step step) {
        g_timeout_add_full(
            G_PRIORITY_DEFAULT, static_cast<guint>(std::max<long long>(delay.count(), 0)),
            [](gpointer data) -> gboolean {
                auto* timeout = static_cast<Timeout*>(data);
                timeout->step(*timeout->settle);
                return G_SOURCE_REMOVE;
            },
            std::make_unique<Timeout>(Timeout{self, step}).release(),
            [](gpointer data) { std::unique_ptr<Timeout>(static_cast<Timeout*>(data)); });
    }

    void partCame() {
        if (--pending_ <= 0) {
            finish();
        }
    }

    void finish() {
        if (finished_) {
            return;
        }
        finished_ = true;
        for (auto& [clock, handler] : clocks_) {
            g_signal_handler_disconnect(clock.get(), handler);
        }
        clocks_.clear();
        std::exchange(then_, nullptr)();
    }

    std::function<void()> then_;
    int pending_ = 0;
    bool finished_ = false;
    std::vector<std::pair<GObjectPtr<GdkFrameClock>, gulong>> clocks_;
};

}  // namespace

void afterScreenSettles(const std::vector<GdkFrameClock*>& ourWindows,
                        std::chrono::milliseconds limit, std::function<void()> then) {
    GdkDisplay* display = gdk_display_get_default();
    // A round trip: when the server answers, it has taken every window hidden so far off the
    // screen and asked the windows that lay under them to draw those parts again.
    if (display != nullptr) {
        gdk_display_sync(display);
    }
    auto settle = std::make_shared<Settle>(std::move(then));
    // Our own windows draw on this main loop: wait for their next frame, which comes after
    // the requests to draw again have been read.
    for (GdkFrameClock* clock : ourWindows) {
        settle->expectFrameOf(clock, settle);
    }
    // Other programs draw at the display's pace: one frame of it.
    settle->expectAfter(std::min(limit, framePeriod(display)), settle);
    settle->finishAfter(limit, settle);
}

}  // namespace vk::gtk
