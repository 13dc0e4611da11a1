#pragma once
// Process-wide state objects, looked up by type from commands and callbacks. Each
// object guards its own contents with a mutex.
#include <map>
#include <memory>
#include <stdexcept>
#include <typeindex>

namespace vk {

class ManagedState {
  public:
    template <class T>
    T& manage(std::unique_ptr<T> object) {
        T& ref = *object;
        objects_[std::type_index(typeid(T))] = std::shared_ptr<void>(std::move(object));
        return ref;
    }

    template <class T>
    T& get() const {
        const auto it = objects_.find(std::type_index(typeid(T)));
        if (it == objects_.end()) {
            throw std::logic_error("state object was never registered");
        }
        return *static_cast<T*>(it->second.get());
    }

  private:
    std::map<std::type_index, std::shared_ptr<void>> objects_;
};

}  // namespace vk
