#pragma once
// Objects of a C-style interface behind small number handles, so a stale or made-up handle
// is refused instead of followed. 0 is never a handle. Used on the program's one thread.
#include <map>
#include <memory>

template <typename Handle, typename Object>
class THandleTable {
 public:
  // Takes the object and returns its new handle; 0 for no object.
  Handle Add(std::unique_ptr<Object> object) {
    if (!object) return 0;
    do {
      ++last_;
    } while (last_ == 0 || objects_.count(last_));
    objects_.emplace(last_, std::move(object));
    return last_;
  }
  Object* Find(Handle handle) const {
    const auto found = objects_.find(handle);
    return found == objects_.end() ? nullptr : found->second.get();
  }
  // Takes the object out of the table; null for an unknown handle.
  std::unique_ptr<Object> Remove(Handle handle) {
    const auto found = objects_.find(handle);
    if (found == objects_.end()) return nullptr;
    std::unique_ptr<Object> object = std::move(found->second);
    objects_.erase(found);
    return object;
  }

 private:
  std::map<Handle, std::unique_ptr<Object>> objects_;
  Handle last_ = 0;
};
