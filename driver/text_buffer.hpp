// A growing character buffer: room is asked for, written through a pointer,
// and then taken into the text.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace meldor {

class TextBuffer {
 public:
  // Room for `capacity` characters at first, taken when room is first
  // asked for: a buffer that is never written costs no memory.
  explicit TextBuffer(std::size_t capacity) : first_capacity_(capacity) {}

  // Room for at least `count` more characters behind the text, to be written
  // there and then taken into the text with commit().
  char* reserve(std::size_t count) {
    if (count > capacity_ - size_) {
      grow(count);
    }
    return storage_.get() + size_;
  }
  void commit(std::size_t count) { size_ += count; }
  void clear() { size_ = 0; }
  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] std::string_view view() const { return {storage_.get(), size_}; }

 private:
  void grow(std::size_t count) {
    const std::size_t capacity =
        capacity_ == 0 && count <= first_capacity_ ? first_capacity_ : 2 * (size_ + count) + 64;
    // Uninitialised storage (the C++ library of the web build lacks
    // make_unique_for_overwrite).
    std::unique_ptr<char[]> larger(new char[capacity]);
    if (size_ > 0) {
      std::memcpy(larger.get(), storage_.get(), size_);
    }
    storage_ = std::move(larger);
    capacity_ = capacity;
  }

  std::size_t first_capacity_;
  std::unique_ptr<char[]> storage_;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
};

}  // namespace meldor
