#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "module/src/utils/record_hash.h"
#include "module/src/utils/record_text.h"

namespace velk {

// A read-only view of a list that a record owns. Records hand out a new view on every read; the
// views share the record's list, and nothing can be changed through them.
template <class T>
class ListView {
 public:
  using value_type = T;
  using const_iterator = typename std::vector<T>::const_iterator;
  using iterator = const_iterator;

  // An empty list.
  ListView() : list_(emptyList()) {}
  // Takes ownership of `list`, which from now on never changes.
  explicit ListView(std::vector<T> list)
      : list_(std::make_shared<const std::vector<T>>(std::move(list))) {}

  const_iterator begin() const { return list_->begin(); }
  const_iterator end() const { return list_->end(); }
  std::size_t size() const { return list_->size(); }
  bool empty() const { return list_->empty(); }
  const T& operator[](std::size_t index) const { return (*list_)[index]; }
  // Throws std::out_of_range for an index past the end.
  const T& at(std::size_t index) const { return list_->at(index); }
  const T& front() const { return list_->front(); }
  const T& back() const { return list_->back(); }
  // A copy of the elements that the caller may change.
  std::vector<T> toVector() const { return *list_; }
  // Whether both views show the very same list (not only equal elements).
  bool sharesListWith(const ListView& other) const { return list_ == other.list_; }

  // Same length and equal elements in the same order.
  friend bool operator==(const ListView& a, const ListView& b) {
    return a.list_ == b.list_ || *a.list_ == *b.list_;
  }
  std::size_t hash() const { return hashValue(*list_); }
  // "[a, b]", each element in its own text form.
  std::string toString() const {
    std::string text;
    appendText(text, *list_);
    return text;
  }
  friend std::ostream& operator<<(std::ostream& out, const ListView& view) {
    return out << view.toString();
  }

 private:
  static const std::shared_ptr<const std::vector<T>>& emptyList() {
    static const auto empty = std::make_shared<const std::vector<T>>();
    return empty;
  }

  std::shared_ptr<const std::vector<T>> list_;
};

}  // namespace velk
