/*
 * Refills the line buffer and tells whether another line follows, consuming at most a pending line
 * feed.
 */
#include "sources/line_stream.hpp"

namespace meldor {

bool LineStream::fill() {
  if (at_end_ || data_ended_) {
    return false;
  }
  begin_ = 0;
  end_ = file_.read(buffer_.data(), buffer_.size());
  at_end_ = end_ == 0;
  return !at_end_;
}

bool LineStream::line_available() {
  if (data_ended_) {
    return false;
  }
  for (;;) {
    if (begin_ == end_ && !fill()) {
      return false;
    }
    // The flag outlasts a refill, since a carriage return can be the buffer's last byte.
    if (skip_line_feed_) {
      skip_line_feed_ = false;
      if (buffer_[begin_] == '\n') {
        ++begin_;
        continue;
      }
    }
    return buffer_[begin_] != 26;
  }
}

}  // namespace meldor
