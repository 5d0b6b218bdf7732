// The lines of a DOS text file, read in pieces through a fixed buffer.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/host.hpp"

namespace meldor {

// A carriage return ends a line, and a line feed directly behind it belongs
// to the line end; a line feed anywhere else is an ordinary character. A byte
// 26 (Ctrl-Z) ends the line it stands in and the data. A last line without a
// line end is a line like any other.
class LineStream {
 public:
  explicit LineStream(InputFile& file) : file_(file) {}

  // True when a further line can be read: a byte is left and it is not
  // Ctrl-Z.
  bool line_available();

  // Hands the characters of the next line to `on_piece` in one or more
  // pieces (each valid only during the call) and consumes the line end.
  // `on_piece` returns false to stop early; the rest of the line is then
  // left unread. Returns whether the whole line was read.
  template <typename OnPiece>
  bool read_line(OnPiece&& on_piece);

 private:
  bool fill();  // false at the end of the file

  InputFile& file_;
  // Read only between begin_ and end_, so never cleared. Small, so that a
  // run touches few pages of it: a larger one costs more in page faults
  // than its fewer reads save (docs/PERFORMANCE.md).
  std::array<std::uint8_t, std::size_t{16} * 1024> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool at_end_ = false;          // the file gave no more bytes
  bool data_ended_ = false;      // a Ctrl-Z has come
  bool skip_line_feed_ = false;  // the last line ended in a carriage return
};

template <typename OnPiece>
bool LineStream::read_line(OnPiece&& on_piece) {
  for (;;) {
    if (data_ended_ || (begin_ == end_ && !fill())) {
      return true;  // the last line ends with the file or at Ctrl-Z
    }
    if (skip_line_feed_) {
      skip_line_feed_ = false;
      if (buffer_[begin_] == '\n') {
        ++begin_;
        continue;
      }
    }
    // The line ends at the first carriage return or Ctrl-Z of the buffer.
    const std::uint8_t* const from = buffer_.data() + begin_;
    const std::size_t left = end_ - begin_;
    const auto* carriage_return = static_cast<const std::uint8_t*>(std::memchr(from, '\r', left));
    const std::size_t line_part =
        carriage_return != nullptr ? static_cast<std::size_t>(carriage_return - from) : left;
    const auto* ctrl_z = static_cast<const std::uint8_t*>(std::memchr(from, 26, line_part));
    const std::size_t stop =
        begin_ + (ctrl_z != nullptr ? static_cast<std::size_t>(ctrl_z - from) : line_part);
    const std::string_view piece(reinterpret_cast<const char*>(buffer_.data()) + begin_,
                                 stop - begin_);
    const bool line_ends = stop < end_;
    if (line_ends) {
      data_ended_ = buffer_[stop] == 26;
      skip_line_feed_ = !data_ended_;
      begin_ = stop + 1;
    } else {
      begin_ = stop;
    }
    if (!piece.empty() && !on_piece(piece)) {
      return false;
    }
    if (line_ends) {
      return true;
    }
  }
}

}  // namespace meldor
