#pragma once
// The created components of one type, kept so that the renderer never scans the whole world.
#include <unordered_map>
#include <vector>

namespace engine {

template <class T>
class TrackedList {
 public:
  void add(T* item) {
    if (where_.emplace(item, items_.size()).second) items_.push_back(item);
  }
  // Swaps the last item into the hole: the order is not kept.
  void remove(T* item) {
    const auto it = where_.find(item);
    if (it == where_.end()) return;
    const size_t index = it->second;
    where_.erase(it);
    if (index + 1 != items_.size()) {
      items_[index] = items_.back();
      where_[items_[index]] = index;
    }
    items_.pop_back();
  }
  const std::vector<T*>& items() const { return items_; }

 private:
  std::vector<T*> items_;
  std::unordered_map<T*, size_t> where_;
};

}  // namespace engine
