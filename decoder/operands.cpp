#include "decoder/operands.hpp"

#include <charconv>
#include <string_view>

namespace meldor {

std::span<const std::uint8_t> next_inline_text(ImageView image, Position& pos) {
  if (pos >= image.size()) {
    ++pos;  // the zero byte beyond the end
    return {};
  }
  const ImageView rest = image.subspan(pos);
  const void* zero = std::memchr(rest.data(), 0, rest.size());
  const std::size_t size =
      zero != nullptr
          ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - rest.data())
          : rest.size();
  pos += size + 1;
  return rest.first(size);
}

char* put_decimal(char* at, std::int64_t value) {
  constexpr std::size_t longest = 20;  // "-9223372036854775808"
  return std::to_chars(at, at + longest, value).ptr;
}

char* put_inline_text(char* at, std::span<const std::uint8_t> bytes) {
  // Each item is either a run of bytes from 32 up, quoted, or the code of
  // one byte below 32.
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (i > 0) {
      *at++ = ',';
    }
    if (bytes[i] < 32) {
      at = put_decimal(at, bytes[i++]);
      continue;
    }
    std::size_t end = i;
    while (end < bytes.size() && bytes[end] >= 32) {
      ++end;
    }
    *at++ = '"';
    std::memcpy(at, bytes.data() + i, end - i);
    at += end - i;
    *at++ = '"';
    i = end;
  }
  if (!bytes.empty()) {
    *at++ = ',';
  }
  *at++ = '0';
  return at;
}

}  // namespace meldor
