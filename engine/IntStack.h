// Last-in-first-out stack of integers; one instance is the mode stack.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

class TIntStack {
 public:
  void Push(int32_t value) { items_.push_back(value); }
  // Pushes in index order: the last element ends on top.
  void PushMany(std::initializer_list<int32_t> values) {
    for (int32_t v : values) items_.push_back(v);
  }
  // Top value, removed; -1 when empty.
  int32_t Pop() {
    if (items_.empty()) return -1;
    int32_t v = items_.back();
    items_.pop_back();
    return v;
  }
  void Clear() { items_.clear(); }
  size_t Count() const { return items_.size(); }
  // Bottom to top.
  const std::vector<int32_t>& Items() const { return items_; }

 private:
  std::vector<int32_t> items_;
};
