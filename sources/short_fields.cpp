#include "sources/short_fields.hpp"

#include <array>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define MELDOR_SHORT_FIELDS_SSSE3 1
#include <cpuid.h>
#include <tmmintrin.h>
#endif

namespace meldor {

#if MELDOR_SHORT_FIELDS_SSSE3

namespace {

// The text is read in blocks of 64 characters: compares of 16-byte vectors
// find their blanks and the characters that are neither blank nor digit,
// as bits of two 64-bit masks. Within a block, fields are taken in windows of eight
// characters: the window's blanks and the character behind it (nine bits)
// choose a row of the window table, which tells how many whole fields the
// window holds, where the next window begins, and how to move each field's
// digits into a lane of four bytes (hundreds, tens, ones, zero), from which
// two multiply-adds give the values. The next window's start depends on the
// row alone, so the chain from one window to the next is a shift and a
// load.
constexpr unsigned window_bits = 9;
constexpr unsigned window_keys = 1U << window_bits;
constexpr std::uint8_t none = 0x80;  // a byte of the gather that yields 0

struct WindowTable {
  // Bytes for _mm_shuffle_epi8: lane i (bytes 4i to 4i+3) holds the
  // positions of field i's hundreds, tens and ones digits.
  alignas(16) std::array<std::array<std::uint8_t, 16>, window_keys> gather{};
  std::array<std::uint8_t, window_keys> fields{};   // whole fields in the window
  std::array<std::uint8_t, window_keys> advance{};  // where the next window begins
};

// A field counts when its blank lies within the window's eight characters
// and the character behind the blank (at most the ninth) is no blank. The
// window's first field begins at its first character; a row whose first
// field does not count takes nothing.
constexpr WindowTable make_window_table() {
  WindowTable table;
  for (unsigned key = 0; key < window_keys; ++key) {
    const auto blank_at = [key](unsigned i) { return i < window_bits && ((key >> i) & 1U) != 0; };
    std::array<std::uint8_t, 16>& gather = table.gather[key];
    gather.fill(none);
    unsigned start = 0;
    unsigned fields = 0;
    while (fields < 4 && !blank_at(start)) {
      unsigned blank = start + 1;
      while (blank < 8 && !blank_at(blank)) {
        ++blank;
      }
      const unsigned length = blank - start;
      if (blank >= 8 || length > 3 || blank_at(blank + 1)) {
        break;
      }
      const unsigned lane = 4 * fields;
      gather[lane] = length == 3 ? static_cast<std::uint8_t>(start) : none;
      gather[lane + 1] = length >= 2 ? static_cast<std::uint8_t>(blank - 2) : none;
      gather[lane + 2] = static_cast<std::uint8_t>(blank - 1);
      ++fields;
      start = blank + 1;
    }
    table.fields[key] = static_cast<std::uint8_t>(fields);
    table.advance[key] = static_cast<std::uint8_t>(fields == 0 ? 0 : start);
  }
  return table;
}

constexpr WindowTable window_table = make_window_table();

static_assert(window_table.fields[0b010101010] == 4 && window_table.advance[0b010101010] == 8,
              "\"1 2 3 4 5\": four fields in eight characters");
static_assert(window_table.fields[0b010001000] == 2 && window_table.advance[0b010001000] == 8,
              "\"123 123 4\": two of three digits");
static_assert(window_table.fields[0b110001000] == 1 && window_table.advance[0b110001000] == 4,
              "\"123 123  \": the second field has a second blank behind it");
static_assert(window_table.fields[0b000010000] == 0, "\"1234 ...\": four digits");
static_assert(window_table.fields[0b000000001] == 0, "\" ...\": no field at the start");

constexpr std::size_t block = 64;

// The bits of the blanks of the 64 characters from `at` on, and of those
// that are neither blank nor digit.
struct BlockMasks {
  std::uint64_t blanks = 0;
  std::uint64_t others = 0;
};

__attribute__((target("ssse3"))) BlockMasks masks_of(const char* at) {
  const __m128i blank = _mm_set1_epi8(' ');
  const __m128i below_zero = _mm_set1_epi8('0' - 1);
  const __m128i above_nine = _mm_set1_epi8('9' + 1);
  BlockMasks masks;
  for (std::size_t i = 0; i < block / 16; ++i) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * i));
    const __m128i is_blank = _mm_cmpeq_epi8(bytes, blank);
    // Signed compares: the bytes from 128 on are below zero.
    const __m128i is_digit =
        _mm_and_si128(_mm_cmpgt_epi8(bytes, below_zero), _mm_cmplt_epi8(bytes, above_nine));
    const auto blank_bits = static_cast<std::uint16_t>(_mm_movemask_epi8(is_blank));
    const auto known_bits =
        static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_or_si128(is_blank, is_digit)));
    masks.blanks |= std::uint64_t{blank_bits} << (16 * i);
    masks.others |= std::uint64_t{static_cast<std::uint16_t>(~known_bits)} << (16 * i);
  }
  return masks;
}

// The values of the window at `at`, of the row `key`: four lanes of 32
// bits, 0 in those without a field.
__attribute__((target("ssse3"))) __m128i window_values(const char* at, unsigned key) {
  const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at));
  const __m128i digits = _mm_and_si128(bytes, _mm_set1_epi8(0x0F));  // '0' to '9': 0 to 9
  const __m128i gather =
      _mm_load_si128(reinterpret_cast<const __m128i*>(window_table.gather[key].data()));
  const __m128i lanes = _mm_shuffle_epi8(digits, gather);
  const __m128i tens = _mm_maddubs_epi16(lanes, _mm_set1_epi32(0x00010A64));  // 100, 10, 1, 0
  return _mm_madd_epi16(tens, _mm_set1_epi16(1));
}

__attribute__((target("ssse3"))) void store_values(std::uint8_t* out, __m128i values) {
  const __m128i low_bytes = _mm_shuffle_epi8(values, _mm_set_epi32(-1, -1, -1, 0x0C080400));
  const int four = _mm_cvtsi128_si32(low_bytes);
  std::memcpy(out, &four, 4);
}

__attribute__((target("ssse3"))) void store_values(std::uint16_t* out, __m128i values) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packs_epi32(values, values));
}

template <typename Value>
__attribute__((target("ssse3"))) ShortFieldsTaken take_in_vectors(std::string_view text,
                                                                  bool ends_line, Value* out,
                                                                  std::size_t room) {
  ShortFieldsTaken taken;
  // The last block of a line: its characters, a blank for the line's end
  // and characters that are none of the fields'.
  std::array<char, block + 16> last;
  for (;;) {
    const std::size_t left = text.size() - taken.length;
    const char* at = text.data() + taken.length;
    std::uint64_t usable = ~std::uint64_t{0};
    std::size_t last_window = block - window_bits;
    if (left < block) {
      if (!ends_line || left == 0) {
        return taken;
      }
      last.fill('x');
      std::memcpy(last.data(), at, left);
      last[left] = ' ';
      at = last.data();
      usable = (std::uint64_t{2} << left) - 1;  // left is below 64
      last_window = left;
    }
    BlockMasks masks = masks_of(at);
    masks.others &= usable;
    // Nothing from a character that is neither blank nor digit on can be
    // part of a field that counts.
    const std::uint64_t before_other =
        masks.others == 0 ? ~std::uint64_t{0} : (masks.others & (~masks.others + 1)) - 1;
    const std::uint64_t blanks = masks.blanks & usable & before_other;
    std::size_t start = 0;
    while (start <= last_window && room - taken.count >= 4) {
      const auto key = static_cast<unsigned>(blanks >> start) & (window_keys - 1);
      const unsigned fields = window_table.fields[key];
      if (fields == 0) {
        taken.length += start;
        return taken;
      }
      store_values(out + taken.count, window_values(at + start, key));
      taken.count += fields;
      start += window_table.advance[key];
    }
    taken.length += start;
    if (start <= last_window || left < block) {
      return taken;  // no room for a further window, or the line's end taken
    }
  }
}

// One CPUID, the first time a text is read. The compiler's own check
// (__builtin_cpu_supports) would link its processor model, whose
// initialisation runs at every start and asks CPUID a dozen times: under a
// hypervisor, each of those is a trip out of the guest.
bool has_ssse3() {
  unsigned eax = 0;
  unsigned ebx = 0;
  unsigned ecx = 0;
  unsigned edx = 0;
  __cpuid(1, eax, ebx, ecx, edx);  // every x86-64 processor has leaf 1
  return (ecx & bit_SSSE3) != 0;
}

bool vectors() {
  static const bool available = has_ssse3();
  return available;
}

}  // namespace

bool short_fields_in_vectors() { return vectors(); }

ShortFieldsTaken take_short_fields(std::string_view text, bool ends_line, std::uint8_t* out,
                                   std::size_t room) {
  return vectors() ? take_in_vectors(text, ends_line, out, room) : ShortFieldsTaken{};
}

ShortFieldsTaken take_short_fields(std::string_view text, bool ends_line, std::uint16_t* out,
                                   std::size_t room) {
  return vectors() ? take_in_vectors(text, ends_line, out, room) : ShortFieldsTaken{};
}

#else

bool short_fields_in_vectors() { return false; }

ShortFieldsTaken take_short_fields(std::string_view, bool, std::uint8_t*, std::size_t) {
  return {};
}

ShortFieldsTaken take_short_fields(std::string_view, bool, std::uint16_t*, std::size_t) {
  return {};
}

#endif

}  // namespace meldor
