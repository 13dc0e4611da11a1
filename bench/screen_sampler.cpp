// Watches what the screen shows after a key press, as a person would see it: takes the
// screen as it is as the earlier screen, presses the given keys through XTest, then reads
// the screen's pixels over and over and sorts every frame into one of three kinds:
//   earlier  - the earlier screen, unchanged;
//   frozen   - the earlier screen under the overlay's dim layer (the frozen picture);
//   flash    - anything else (a blank, a black, a half-drawn frame).
// It prints one line of key=value pairs: the time from the press to the first frozen frame
// (frozen_ms, -1 when it never came), how many frames were flashes and in how many runs,
// and how many frames were read. Each flash frame is described on standard error.
//
// Usage: screen_sampler [--press KEYS] [--duration MS] [--dim ALPHA] [--grid COLSxROWS]
//   KEYS like ctrl+shift+g; without --press the sampling starts at once. Sampling ends after
//   MS milliseconds (default 2500) or on SIGTERM, whichever comes first.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

volatile std::sig_atomic_t stopAsked = 0;

struct Options {
    std::string press;
    int durationMs = 2500;
    double dim = 0.42;  // the overlay's dim layer: black at this opacity
    int columns = 64;
    int rows = 40;
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--press" && hasValue) {
            options.press = argv[++i];
        } else if (arg == "--duration" && hasValue) {
            options.durationMs = std::atoi(argv[++i]);
        } else if (arg == "--dim" && hasValue) {
            options.dim = std::atof(argv[++i]);
        } else if (arg == "--grid" && hasValue) {
            if (std::sscanf(argv[++i], "%dx%d", &options.columns, &options.rows) != 2) {
                return false;
            }
        } else {
            return false;
        }
    }
    return options.durationMs > 0 && options.columns > 0 && options.rows > 0 && options.dim > 0 &&
           options.dim < 1;
}

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
};

// The whole root window through one shared-memory image, read again for every frame.
class RootReader {
  public:
    explicit RootReader(::Display* x) : x_(x) {
        const int screen = DefaultScreen(x);
        width_ = DisplayWidth(x, screen);
        height_ = DisplayHeight(x, screen);
        info_.shmid = -1;
        image_ = XShmCreateImage(
            x, DefaultVisual(x, screen), static_cast<unsigned>(DefaultDepth(x, screen)), ZPixmap,
            nullptr, &info_, static_cast<unsigned>(width_), static_cast<unsigned>(height_));
        if (image_ == nullptr) {
            return;
        }
        info_.shmid =
            shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * image_->height,
                   IPC_CREAT | 0600);
        if (info_.shmid < 0) {
            return;
        }
        info_.shmaddr = static_cast<char*>(shmat(info_.shmid, nullptr, 0));
        image_->data = info_.shmaddr;
        info_.readOnly = False;
        attached_ = XShmAttach(x, &info_) != 0;
        XSync(x, False);
    }
    ~RootReader() {
        if (attached_) {
            XShmDetach(x_, &info_);
            XSync(x_, False);
        }
        if (image_ != nullptr) {
            image_->data = nullptr;
            XDestroyImage(image_);
        }
        if (info_.shmaddr != nullptr) {
            shmdt(info_.shmaddr);
        }
        if (info_.shmid >= 0) {
            shmctl(info_.shmid, IPC_RMID, nullptr);
        }
    }
    RootReader(const RootReader&) = delete;
    RootReader& operator=(const RootReader&) = delete;

    bool ok() const { return attached_ && image_->bits_per_pixel == 32; }
    int width() const { return width_; }
    int height() const { return height_; }
    bool read() { return XShmGetImage(x_, DefaultRootWindow(x_), image_, 0, 0, AllPlanes) != 0; }
    Rgb at(int px, int py) const {
        const unsigned long pixel = XGetPixel(image_, px, py);
        return {static_cast<int>((pixel >> 16) & 0xff), static_cast<int>((pixel >> 8) & 0xff),
                static_cast<int>(pixel & 0xff)};
    }

  private:
    ::Display* x_;
    int width_ = 0;
    int height_ = 0;
    XImage* image_ = nullptr;
    XShmSegmentInfo info_{};
    bool attached_ = false;
};

bool near(const Rgb& a, const Rgb& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

Rgb dimmed(const Rgb& c, double alpha) {
    const auto one = [alpha](int v) { return static_cast<int>(std::lround(v * (1 - alpha))); };
    return {one(c.r), one(c.g), one(c.b)};
}

bool pressKeys(::Display* x, const std::string& combination) {
    std::vector<KeyCode> codes;
    std::stringstream parts(combination);
    std::string name;
    while (std::getline(parts, name, '+')) {
        if (name == "ctrl")
            name = "Control_L";
        if (name == "shift")
            name = "Shift_L";
        if (name == "alt")
            name = "Alt_L";
        if (name == "super")
            name = "Super_L";
        const KeySym sym = XStringToKeysym(name.c_str());
        const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(x, sym);
        if (code == 0) {
            std::fprintf(stderr, "unknown key %s\n", name.c_str());
            return false;
        }
        codes.push_back(code);
    }
    for (const KeyCode code : codes) {
        XTestFakeKeyEvent(x, code, True, CurrentTime);
    }
    for (auto it = codes.rbegin(); it != codes.rend(); ++it) {
        XTestFakeKeyEvent(x, *it, False, CurrentTime);
    }
    XFlush(x);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: screen_sampler [--press KEYS] [--duration MS] [--dim ALPHA] "
                     "[--grid COLSxROWS]\n");
        return 2;
    }
    std::unique_ptr<::Display, int (*)(::Display*)> x(XOpenDisplay(nullptr), XCloseDisplay);
    if (!x || !XShmQueryExtension(x.get())) {
        std::fprintf(stderr, "screen_sampler: no X display with MIT-SHM\n");
        return 2;
    }
    RootReader reader(x.get());
    if (!reader.ok() || !reader.read()) {
        std::fprintf(stderr, "screen_sampler: cannot read the screen\n");
        return 2;
    }

    // The points sampled, each with its earlier colour and its colour under the dim layer.
    struct Point {
        int x;
        int y;
        Rgb earlier;
        Rgb frozen;
    };
    std::vector<Point> points;
    for (int row = 0; row < options.rows; ++row) {
        for (int column = 0; column < options.columns; ++column) {
            const int px = (2 * column + 1) * reader.width() / (2 * options.columns);
            const int py = (2 * row + 1) * reader.height() / (2 * options.rows);
            const Rgb earlier = reader.at(px, py);
            points.push_back({px, py, earlier, dimmed(earlier, options.dim)});
        }
    }
    // A point whose two colours are alike (dark ink) tells nothing about the frame.
    std::size_t telling = 0;
    for (const Point& p : points) {
        telling += near(p.earlier, p.frozen, 12) ? 0 : 1;
    }
    if (telling < points.size() / 2) {
        std::fprintf(stderr, "screen_sampler: the screen is too dark to tell a dimmed frame\n");
        return 2;
    }

    std::signal(SIGTERM, [](int) { stopAsked = 1; });
    const auto start = Clock::now();
    if (!options.press.empty() && !pressKeys(x.get(), options.press)) {
        return 2;
    }
    const auto end = start + std::chrono::milliseconds(options.durationMs);
    long long frozenMs = -1;
    int frames = 0;
    int flashFrames = 0;
    int flashRuns = 0;
    bool inFlash = false;
    const char* lastKind = "";
    Rgb lastCentre{-1, -1, -1};
    while (Clock::now() < end && stopAsked == 0) {
        if (!reader.read()) {
            std::fprintf(stderr, "screen_sampler: reading the screen failed\n");
            return 2;
        }
        const auto when = Clock::now();
        std::size_t asEarlier = 0;
        std::size_t asFrozen = 0;
        for (const Point& p : points) {
            const Rgb now = reader.at(p.x, p.y);
            asEarlier += near(now, p.earlier, 3) ? 1 : 0;
            asFrozen += near(now, p.frozen, 6) ? 1 : 0;
        }
        ++frames;
        const double earlierShare = static_cast<double>(asEarlier) / points.size();
        const double frozenShare = static_cast<double>(asFrozen) / points.size();
        // The overlay draws a hint and guide lines over the picture: a few points may differ.
        const bool isEarlier = earlierShare >= 0.98;
        const bool isFrozen = !isEarlier && frozenShare >= 0.95;
        const long long ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(when - start).count();
        if (isFrozen && frozenMs < 0) {
            frozenMs = ms;
        }
        const bool flash = !isEarlier && !isFrozen;
        if (flash) {
            ++flashFrames;
            flashRuns += inFlash ? 0 : 1;
        }
        inFlash = flash;
        // What the screen showed, each time it changed.
        const Rgb centre = reader.at(reader.width() / 2, reader.height() / 2);
        const char* kind = isEarlier ? "earlier" : isFrozen ? "frozen" : "flash";
        if (kind != lastKind || !near(centre, lastCentre, 0)) {
            std::fprintf(
                stderr,
                "%5lld ms: %-7s (%3.0f%% as earlier, %3.0f%% as frozen, centre #%02x%02x%02x)\n",
                ms, kind, earlierShare * 100, frozenShare * 100, centre.r, centre.g, centre.b);
            lastKind = kind;
            lastCentre = centre;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::printf("frozen_ms=%lld flash_frames=%d flash_runs=%d frames=%d\n", frozenMs, flashFrames,
                flashRuns, frames);
    return 0;
}
