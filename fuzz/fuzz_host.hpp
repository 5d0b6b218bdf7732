// What the fuzz targets share: a screen and a listing that only count, and a
// file system of one file held in memory.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/host.hpp"
#include "sources/source.hpp"

namespace meldor::fuzzing {

class CountingScreen final : public Screen {
 public:
  void print(std::string_view text) override { bytes += text.size(); }
  void set_cursor_visible(bool) override {}
  void move_cursor_to_column(int) override {}
  std::size_t bytes = 0;
};

class CountingListing final : public ListingOutput {
 public:
  void write(std::string_view text) override { bytes += text.size(); }
  bool is_console() const override { return false; }
  std::size_t bytes = 0;
};

class TextListing final : public ListingOutput {
 public:
  void write(std::string_view part) override { text += part; }
  bool is_console() const override { return false; }
  std::string text;
};

class MemoryFile final : public InputFile {
 public:
  // Each read gives at most `piece` bytes: by default few, so that lines
  // and numbers cross buffer edges.
  MemoryFile(const std::uint8_t* data, std::size_t size, std::size_t piece = 7)
      : data_(data), size_(size), piece_(piece) {}
  std::size_t read(std::uint8_t* buffer, std::size_t size) override {
    const std::size_t count = std::min({size, size_ - at_, piece_});
    std::copy_n(data_ + at_, count, buffer);
    at_ += count;
    return count;
  }
  std::uint64_t length() const override { return size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t piece_;
  std::size_t at_ = 0;
};

class MemoryFileSystem final : public FileSystem {
 public:
  MemoryFileSystem(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::unique_ptr<InputFile> open_file(const std::string&) override {
    return std::make_unique<MemoryFile>(data_, size_);
  }
  std::string current_directory_of_drive(char) override { return "DIR"; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

// Stops the run when an invariant does not hold; the fuzzer reports it.
inline void require(bool condition) {
  if (!condition) std::abort();
}

// Runs `reader` on `data` as the whole file: it may fail, but never return
// more than an image holds.
inline int fuzz_reader(SourceResult (*reader)(const OpenedFile&, Screen&), const std::uint8_t* data,
                       std::size_t size) {
  MemoryFile file(data, size);
  CountingScreen screen;
  const SourceResult image = reader(OpenedFile{"PROG", file}, screen);
  require(!image || image->size() <= 32767);
  return 0;
}

}  // namespace meldor::fuzzing
