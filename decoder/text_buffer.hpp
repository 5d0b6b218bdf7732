// A growing character buffer whose appends are cheap enough to be made a few
// times for every byte of a listing.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace meldor {

class TextBuffer {
 public:
  TextBuffer() = default;
  explicit TextBuffer(std::size_t capacity) { grow(capacity); }

  void append(std::string_view text) { std::memcpy(extend(text.size()), text.data(), text.size()); }
  TextBuffer& operator+=(std::string_view text) {
    append(text);
    return *this;
  }
  TextBuffer& operator+=(char c) {
    *extend(1) = c;
    return *this;
  }
  // Makes the text `count` characters longer and gives where they go.
  char* extend(std::size_t count) {
    if (count > capacity_ - size_) {
      grow(count);
    }
    char* at = storage_.get() + size_;
    size_ += count;
    return at;
  }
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
  [[nodiscard]] char* data() { return storage_.get(); }
  [[nodiscard]] std::string_view view() const { return {storage_.get(), size_}; }
  [[nodiscard]] std::string str() const { return std::string(view()); }

 private:
  void grow(std::size_t count) {
    const std::size_t capacity = 2 * (size_ + count) + 64;
    // Uninitialised storage (the C++ library of the web build lacks
    // make_unique_for_overwrite).
    std::unique_ptr<char[]> larger(new char[capacity]);
    if (size_ > 0) {
      std::memcpy(larger.get(), storage_.get(), size_);
    }
    storage_ = std::move(larger);
    capacity_ = capacity;
  }

  std::unique_ptr<char[]> storage_;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
};

}  // namespace meldor
