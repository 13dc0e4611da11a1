/*
 * Registers key combinations with the X server and runs a callback when one is pressed, even when
 * another program has the focus. add() turns the accelerator text into a keycode and modifier
 * mask, grabs it on the root window and stores a binding; a GDK event filter then passes X events
 * to onXEvent(), which compares them with the bindings and queues the callback on the main thread.
 * Both sides must agree on the modifier bits: lock keys are grabbed in each state and masked out
 * again on arrival. removeAll() releases the grabs, and the destructor also takes the filter away.
 */
#include "platform/linux/x11_global_shortcuts.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <gdk/gdkx.h>

#include <array>

#include "platform/linux/accelerator.h"
#include "platform/linux/main_thread.h"

namespace vk::gtk {
namespace {

::Display* xDisplay() {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) {
        return nullptr;
    }
    return gdk_x11_display_get_xdisplay(display);
}

// The four bits produced here are the ones onXEvent() keeps from an event; other GDK modifiers are
// dropped. Control with Shift gives 4 | 1 = 5.
unsigned xModifiers(GdkModifierType modifiers) {
    unsigned mask = 0;
    if (modifiers & GDK_SHIFT_MASK) {
        mask |= ShiftMask;
    }
    if (modifiers & GDK_CONTROL_MASK) {
        mask |= ControlMask;
    }
    if (modifiers & GDK_MOD1_MASK) {
        mask |= Mod1Mask;
    }
    if (modifiers & GDK_SUPER_MASK) {
        mask |= Mod4Mask;
    }
    return mask;
}

// The modifier bit that Num Lock sets on this keyboard (0 when it has none).
unsigned numLockMask(::Display* x) {
    const KeyCode numLock = XKeysymToKeycode(x, XK_Num_Lock);
    XModifierKeymap* map = XGetModifierMapping(x);
    unsigned mask = 0;
    // The map has eight rows of max_keypermod keycodes, one row per modifier bit: Num Lock found
    // in row 4 gives 1 << 4 = 16, which is Mod2Mask. Unused slots hold 0, so a keyboard without
    // the key must skip the search or it would match them.
    for (int modifier = 0; modifier < 8 && numLock != 0; ++modifier) {
        for (int k = 0; k < map->max_keypermod; ++k) {
            if (map->modifiermap[modifier * map->max_keypermod + k] == numLock) {
                mask = 1u << modifier;
            }
        }
    }
    XFreeModifiermap(map);
    return mask;
}

}  // namespace

X11GlobalShortcuts::X11GlobalShortcuts() {
    if (::Display* x = xDisplay()) {
        // Without this, holding keys sends release/press pairs that look like new presses.
        XkbSetDetectableAutoRepeat(x, True, nullptr);
        // GDK takes the keys of its own windows as XInput 2 events.
        int event = 0;
        int error = 0;
        if (!XQueryExtension(x, "XInputExtension", &xInputOpcode_, &event, &error)) {
            // Extension opcodes are never negative, so -1 keeps the GenericEvent branch of
            // onXEvent() from matching.
            xInputOpcode_ = -1;
        }
    }
}

X11GlobalShortcuts::~X11GlobalShortcuts() {
    removeAll();
    // The filter was registered with this object as its data, so it must not outlive it.
    if (filterInstalled_) {
        gdk_window_remove_filter(nullptr, &X11GlobalShortcuts::filter, this);
    }
}

Result<void> X11GlobalShortcuts::add(const std::string& accelerator,
                                     std::function<void()> onPress) {
    ::Display* x = xDisplay();
    if (x == nullptr) {
        return fail("global shortcuts need an X11 display");
    }
    const auto combination = keyCombination(accelerator);
    if (!combination) {
        return fail("the shortcut is not understood");
    }
    const KeyCode keycode = XKeysymToKeycode(x, static_cast<KeySym>(combination->keyval));
    if (keycode == 0) {
        return fail("this keyboard has no such key");
    }
    Binding binding{keycode, xModifiers(combination->modifiers), std::move(onPress)};
    // X lets a client grab the same combination again without an error, but a press
    // would only ever reach the first binding.
    for (const auto& existing : bindings_) {
        if (existing.keycode == binding.keycode && existing.modifiers == binding.modifiers) {
            return fail("this program already uses it");
        }
    }

    // Grab the combination with every state of Caps Lock and Num Lock.
    numLockMask_ = numLockMask(x);
    const unsigned numLock = numLockMask_;
    // A passive grab fires only on an exact modifier state, hence one grab per lock combination.
    // Without Num Lock the mask is 0 and the list merely repeats two entries.
    const std::array<unsigned, 4> extras = {0u, LockMask, numLock, LockMask | numLock};
    GdkDisplay* gdkDisplay = gdk_display_get_default();
    gdk_x11_display_error_trap_push(gdkDisplay);
    for (unsigned extra : extras) {
        XGrabKey(x, keycode, binding.modifiers | extra, DefaultRootWindow(x), False, GrabModeAsync,
                 GrabModeAsync);
    }
    // XGrabKey returns no verdict; a refusal arrives later as an X error, which the sync brings in
    // before the trap is popped.
    XSync(x, False);
    if (gdk_x11_display_error_trap_pop(gdkDisplay) != 0) {
        // Some of the four grabs may have succeeded, so all are released, and errors from the
        // release are ignored.
        gdk_x11_display_error_trap_push(gdkDisplay);
        for (unsigned extra : extras) {
            XUngrabKey(x, keycode, binding.modifiers | extra, DefaultRootWindow(x));
        }
        XSync(x, False);
        gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
        return fail("another program already uses it");
    }
    if (!filterInstalled_) {
        gdk_window_add_filter(nullptr, &X11GlobalShortcuts::filter, this);
        filterInstalled_ = true;
    }
    bindings_.push_back(std::move(binding));
    return {};
}

void X11GlobalShortcuts::removeAll() {
    ::Display* x = xDisplay();
    if (x != nullptr && !bindings_.empty()) {
        const unsigned numLock = numLockMask_;
        GdkDisplay* gdkDisplay = gdk_display_get_default();
        gdk_x11_display_error_trap_push(gdkDisplay);
        for (const auto& binding : bindings_) {
            for (unsigned extra : {0u, unsigned{LockMask}, numLock, LockMask | numLock}) {
                XUngrabKey(x, binding.keycode, binding.modifiers | extra, DefaultRootWindow(x));
            }
        }
        XSync(x, False);
        gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
    }
    bindings_.clear();
}

GdkFilterReturn X11GlobalShortcuts::filter(GdkXEvent* xevent, GdkEvent*, gpointer data) {
    return static_cast<X11GlobalShortcuts*>(data)->onXEvent(xevent);
}

GdkFilterReturn X11GlobalShortcuts::onXEvent(void* raw) {
    auto* event = static_cast<XEvent*>(raw);
    unsigned keycode = 0;
    unsigned modifiers = 0;
    bool pressed = false;
    if (event->type == KeyPress || event->type == KeyRelease) {
        // Through the grab on the root window.
        keycode = event->xkey.keycode;
        modifiers = event->xkey.state;
        pressed = event->type == KeyPress;
    } else if (event->type == GenericEvent && event->xcookie.extension == xInputOpcode_ &&
               event->xcookie.data != nullptr &&
               (event->xcookie.evtype == XI_KeyPress || event->xcookie.evtype == XI_KeyRelease)) {
        // To one of our windows while it holds the keyboard; GDK has fetched the data.
        const auto* key = static_cast<const XIDeviceEvent*>(event->xcookie.data);
        keycode = static_cast<unsigned>(key->detail);
        modifiers = static_cast<unsigned>(key->mods.effective);
        pressed = event->xcookie.evtype == XI_KeyPress;
    } else {
        return GDK_FILTER_CONTINUE;
    }
    // Control with Num Lock on Mod2 arrives as 4 | 16 = 20 and is compared as 4. Pointer button
    // bits are dropped too.
    const unsigned state =
        modifiers & ~(LockMask | numLockMask_) & (ShiftMask | ControlMask | Mod1Mask | Mod4Mask);
    for (auto& binding : bindings_) {
        if (binding.keycode != keycode) {
            continue;
        }
        // A release is matched by keycode alone, since the modifiers may have been let go first;
        // the loop goes on because several bindings can share the key.
        if (!pressed) {
            binding.down = false;
            continue;
        }
        if (binding.modifiers != state) {
            continue;
        }
        if (!binding.down) {
            binding.down = true;
            // Run outside the event filter: the action opens and closes windows.
            invokeOnMain(binding.onPress);
        }
        // Repeats of a held key are swallowed too, though they queue nothing.
        return GDK_FILTER_REMOVE;
    }
    return GDK_FILTER_CONTINUE;
}

}  // namespace vk::gtk
