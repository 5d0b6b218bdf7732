#include "driver/listing.hpp"

#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "decoder/decode_token.hpp"
#include "driver/text_buffer.hpp"

namespace meldor {

namespace {

// Lines are gathered and written in pieces of about this size.
constexpr std::size_t batch_size = std::size_t{64} * 1024;

// The 18 characters in front of the mnemonic and two line ends.
constexpr std::size_t line_frame = 18 + 4;

// The eight bytes from `at` on, the first lowest.
std::uint64_t eight_bytes(const std::uint8_t* at) {
  std::uint64_t bytes = 0;
  std::memcpy(&bytes, at, 8);
  if constexpr (std::endian::native == std::endian::big) {
    bytes = __builtin_bswap64(bytes);
  }
  return bytes;
}

// The first eight bytes from `pos` on, the byte at `pos` lowest; bytes
// beyond the end of the image read as 0.
std::uint64_t code_bytes(ImageView image, Position pos) {
  if (image.size() - pos >= 8) [[likely]] {
    return eight_bytes(&image[pos]);
  }
  std::uint64_t bytes = 0;
  for (Position i = 0; pos + i < image.size(); ++i) {
    bytes |= std::uint64_t{image[pos + i]} << (8 * i);
  }
  return bytes;
}

// The 18 characters in front of the mnemonic: the address, ": ", and four
// byte slots of two characters and a blank each. A slot shows a byte of the
// instruction (00 beyond the end of the image), or blanks past its end; the
// last one shows ".." when the instruction is longer than four bytes.
//
// Written by fixed-size stores, without a branch per slot: all four slots
// get a byte, then blanks cover those past the instruction's end. The
// blanks may run up to 12 characters past the 18, into the room of the
// text, which is written over them.
char* put_address_and_bytes(char* at, ImageView image, const Instruction& instruction) {
  at = put_address(at, static_cast<std::uint16_t>(instruction.start));
  constexpr std::string_view blanks = ":               ";  // 16 characters
  std::memcpy(at, blanks.data(), blanks.size());
  char* const slots = at + 2;
  std::array<std::uint8_t, 4> bytes{};
  const Position start = instruction.start;
  if (image.size() - start >= 4) {
    std::memcpy(bytes.data(), &image[start], 4);
  } else {
    std::memcpy(bytes.data(), &image[start], image.size() - start);
  }
  for (std::size_t slot = 0; slot < 4; ++slot) {
    put_hex_byte(slots + 3 * slot, bytes[slot]);
  }
  const Position length = instruction.length();
  if (length < 4) {
    std::memcpy(slots + 3 * length, blanks.data() + 1, 12);
  } else if (length > 4) {
    put_text(slots + 9, "..");
  }
  return slots + 12;
}

// The lines written so far, each without its address, by the bytes of its
// instruction. Behind the address, a line depends on nothing but those
// bytes (a byte beyond the end of the image reads as 0 and shows as 00, as
// a zero byte does), and programs repeat most of their instructions: in the
// DAT files of real programs, 41 to 98 percent of the lines are the text of
// an earlier line. A line found here is copied instead of written anew.
//
// Kept are the lines of instructions without an inline text, which have at
// most four bytes, in a table of fixed size: sets of two lines, chosen by a
// hash of the bytes, where a new line pushes out the older one. The table
// is small: each page of it the run touches costs about as much as a few
// hundred lines written anew.
class LineMemo {
 public:
  // The text behind the address: the byte slots, the mnemonic and the line
  // ends, at most this long; its size is kept in the byte behind.
  static constexpr std::size_t text_room = 55;

  LineMemo() : entries_(static_cast<Entry*>(std::calloc(entry_count, sizeof(Entry)))) {
    if (entries_ == nullptr) {
      throw std::bad_alloc();
    }
  }

  // How many of the first bytes (code_bytes) of an instruction decide its
  // line, which is then kept under those bytes and as long as they are; 0
  // when its line is never kept.
  static unsigned deciding_bytes(std::uint64_t bytes) {
    return decoding::instruction_table.deciding_bytes[bytes & 0xFFU];
  }

  // The key of the line of the instruction whose first bytes are `bytes`,
  // of which `count` (deciding_bytes, not 0) decide it. The count in bits
  // 32 and up keeps every key from 0, the key of the empty entries.
  static std::uint64_t key_of(std::uint64_t bytes, unsigned count) {
    const std::uint64_t mask = ~std::uint64_t{0} >> (64U - 8 * count);  // count is 1 to 4
    return (bytes & mask) | std::uint64_t{count} << 32U;
  }

  // The text kept for `key`, with its size in its byte text_room; nothing
  // when none is.
  [[nodiscard]] const char* find(std::uint64_t key) const {
    const Entry* const set = set_of(key);
    if (set[0].key == key) {
      return set[0].text.data();
    }
    return set[1].key == key ? set[1].text.data() : nullptr;
  }

  // Keeps `text` for `key`, when it fits: first in its set, where
  // the line kept first before moves to second place and the second goes.
  void keep(std::uint64_t key, std::string_view text) {
    if (text.size() <= text_room) {
      Entry* const set = set_of(key);
      set[1] = set[0];
      set[0].key = key;
      std::memcpy(set[0].text.data(), text.data(), text.size());
      set[0].text[text_room] = static_cast<char>(text.size());
    }
  }

 private:
  struct Entry {
    std::uint64_t key;
    std::array<char, text_room + 1> text;
  };
  // Sets of two lines: two instructions whose keys meet in one place (of a
  // program's few dozen or few hundred) go on alternating without driving
  // each other out.
  static constexpr unsigned set_bits = 7;
  static constexpr std::size_t entry_count = std::size_t{2} << set_bits;

  [[nodiscard]] Entry* set_of(std::uint64_t key) const {
    return entries_.get() + 2 * ((key * 0x9E3779B97F4A7C15ULL) >> (64U - set_bits));
  }

  struct Free {
    void operator()(Entry* entries) const { std::free(entries); }
  };
  // Zeroed by calloc, which leaves fresh pages to the system's zero pages.
  std::unique_ptr<Entry, Free> entries_;
};

// The room a line needs when it is copied from the memo.
constexpr std::size_t copied_line_room = 6 + LineMemo::text_room + 1;

// Copies the lines of the instructions from `pos` on for as long as the memo
// knows each, the first eight bytes of each lie inside the image (`end8` is
// the last position where they do, plus one) and `out` is below `limit`,
// behind which there is room for one more copied line. Returns where the
// first line not copied starts; `out` and `last_start` (the start of the
// last line copied) follow the lines.
//
// Nearly every line of a listing comes this way, so this loop is kept to
// the copy alone: the line of an instruction seen for the first time is
// written by write_new_line, outside it.
Position copy_kept_lines(const std::uint8_t* image, Position pos, Position end8,
                         const LineMemo& memo, char*& out, const char* limit,
                         Position& last_start) {
  char* at = out;
  while (pos < end8 && at < limit) {
    const std::uint64_t bytes = eight_bytes(image + pos);
    // The next start depends on this one through the two loads of `count`
    // alone, which bounds how fast lines can follow each other.
    const unsigned count = LineMemo::deciding_bytes(bytes);
    if (count == 0) {
      break;
    }
    const char* const kept = memo.find(LineMemo::key_of(bytes, count));
    if (kept == nullptr) {
      break;
    }
    put_text(put_address(at, static_cast<std::uint16_t>(pos)), ": ");
    std::memcpy(at + 6, kept, LineMemo::text_room + 1);
    at += 6 + static_cast<unsigned char>(kept[LineMemo::text_room]);
    last_start = pos;
    pos += count;
  }
  out = at;
  return pos;
}

// Writes the line of the instruction at `pos` into `batch` and keeps it in
// the memo when it may be; returns where the next instruction starts.
[[gnu::noinline]] Position write_new_line(ImageView image, Position pos, LineMemo& memo,
                                          TextBuffer& batch) {
  const std::uint64_t bytes = code_bytes(image, pos);
  const unsigned count = LineMemo::deciding_bytes(bytes);
  const Instruction instruction = decode_instruction(image, pos);
  char* const line = batch.reserve(line_frame + text_room(instruction));
  char* const text = put_address_and_bytes(line, image, instruction);
  char* const text_end = put_instruction_text(text, instruction);
  put_text(text_end, "\r\n\r\n");  // the second line end is the separator line
  const std::size_t size =
      static_cast<std::size_t>(text_end - line) + (instruction.ends_routine() ? 4 : 2);
  if (count != 0 && instruction.length() == count) {
    memo.keep(LineMemo::key_of(bytes, count), std::string_view(line + 6, size - 6));
  }
  batch.commit(size);
  return instruction.end;
}

}  // namespace

void list_program(ImageView image, ListingOutput& listing, Screen& screen) {
  TextBuffer batch(batch_size + copied_line_room);
  LineMemo memo;
  const Position end = image.size();
  const Position end8 = end >= 8 ? end - 7 : 0;
  Position pos = 4;
  Position last_start = pos;
  while (pos < end) {
    // batch.size() is below batch_size here, so the room reserved holds
    // every line that starts below the limit.
    char* const run = batch.reserve(batch_size - batch.size() + copied_line_room);
    char* out = run;
    pos = copy_kept_lines(image.data(), pos, end8, memo, out, run + (batch_size - batch.size()),
                          last_start);
    batch.commit(static_cast<std::size_t>(out - run));
    if (pos < end && batch.size() < batch_size) {
      last_start = pos;
      pos = write_new_line(image, pos, memo, batch);
    }
    if (batch.size() >= batch_size) {
      listing.write(batch.view());
      batch.clear();
    }
  }
  listing.write(batch.view());
  // The listing ends with a separator line when its last instruction ends a
  // routine.
  if (listing.is_console() && last_start < end &&
      !decode_instruction(image, last_start).ends_routine()) {
    screen.print("\n");
  }
}

}  // namespace meldor
