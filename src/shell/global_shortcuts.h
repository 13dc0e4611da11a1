#pragma once
// System-wide key combinations that reach this process whichever window has the focus.
#include <functional>
#include <string>

#include "base/result.h"

namespace vk {

class GlobalShortcuts {
  public:
    virtual ~GlobalShortcuts() = default;
    // `accelerator` is read with parseAccelerator (shell/accelerator.h), so texts whose
    // parsed forms are equal are one combination, which can be added only once.
    // `onPress` runs on the main thread once per press (holding the keys does not repeat).
    // The error is the reason the combination cannot be had.
    virtual Result<void> add(const std::string& accelerator, std::function<void()> onPress) = 0;
    // The same, naming what the combination does: `id` stays the same from one run to the
    // next ("capture"), `description` is what the desktop shows the user. Where the desktop
    // binds the keys itself, it keys its bindings by `id`.
    virtual Result<void> addNamed(const std::string& id, const std::string& description,
                                  const std::string& accelerator, std::function<void()> onPress) {
        (void)id;
        (void)description;
        return add(accelerator, std::move(onPress));
    }
    virtual void removeAll() = 0;
    // True where the desktop binds the keys itself (the global shortcuts portal): it may ask
    // the user in a dialog of its own, and the keys it binds are its choice.
    virtual bool desktopBindsKeys() const { return false; }
};

}  // namespace vk
