#include "decoder/decode_token.hpp"

#include <algorithm>
#include <cstring>

#include "decoder/tokens_0_39.hpp"
#include "decoder/tokens_40_255.hpp"

namespace meldor {

namespace {

using instruction_rows::sub_codes;
using instruction_rows::tokens_0_to_39;
using instruction_rows::tokens_40_to_255;

// The values that have a row; every other one is an unknown token.
constexpr bool has_row(unsigned token) {
  return token <= 85 || token == 88 || token == 89 || token == 255;
}

// How many sub-codes, counted from 1, a token has in its sub-code table.
constexpr std::size_t sub_codes_of(unsigned token) {
  switch (token) {
    case 70: return 6;
    case 79: return 4;
    case 89: return 7;
    default: return 0;
  }
}

constexpr std::array<std::span<const TokenRow>, 2> token_halves = {tokens_0_to_39,
                                                                   tokens_40_to_255};

constexpr bool token_rows_in_order_each_once() {
  int previous = -1;
  for (const auto half : token_halves) {
    for (const TokenRow& row : half) {
      if (row.token <= previous) {
        return false;
      }
      previous = row.token;
    }
  }
  return true;
}

constexpr bool token_rows_cover_the_values_with_a_row() {
  std::array<bool, 256> present{};
  for (const auto half : token_halves) {
    for (const TokenRow& row : half) {
      present.at(row.token) = true;
    }
  }
  for (unsigned token = 0; token < 256; ++token) {
    if (present.at(token) != has_row(token)) {
      return false;
    }
  }
  return true;
}

// The markers of a row fit its layout; a sub-code field stands alone, in
// the rows of the tokens that have sub-codes and nowhere else.
constexpr bool token_row_fits_its_layout(const TokenRow& row) {
  const bool sub_coded = row.layout[0] == Field::sub_code;
  return layout_is_packed(row.layout) && markers_match_layout(row.text, row.layout) &&
         row.layout[1] != Field::sub_code && sub_coded == (sub_codes_of(row.token) != 0) &&
         (!sub_coded || row.layout[1] == Field::none);
}

constexpr bool sub_code_row_fits_its_layout(const SubCodeRow& row) {
  return layout_is_packed(row.layout) && markers_match_layout(row.text, row.layout) &&
         row.layout[0] != Field::sub_code && row.layout[1] != Field::sub_code;
}

constexpr bool templates_match_layouts() {
  return std::all_of(tokens_0_to_39.begin(), tokens_0_to_39.end(), token_row_fits_its_layout) &&
         std::all_of(tokens_40_to_255.begin(), tokens_40_to_255.end(), token_row_fits_its_layout) &&
         std::all_of(sub_codes.begin(), sub_codes.end(), sub_code_row_fits_its_layout);
}

// The rows of each token with sub-codes come together and count 1, 2, 3 and
// so on to the token's number of sub-codes.
constexpr bool sub_code_rows_count_from_one() {
  std::array<std::size_t, 256> seen{};
  unsigned previous_token = 0;
  for (const SubCodeRow& row : sub_codes) {
    if (row.token != previous_token && seen.at(row.token) != 0) {
      return false;  // the token's rows are apart
    }
    previous_token = row.token;
    if (row.sub_code != ++seen.at(row.token)) {
      return false;
    }
  }
  for (unsigned token = 0; token < 256; ++token) {
    if (seen.at(token) != sub_codes_of(token)) {
      return false;
    }
  }
  return true;
}

// Only a template without markers shows a routine's end: one with markers
// never shows exactly one of those texts (no template begins with a marker,
// and its first fixed piece is not the beginning of one of them).
constexpr bool shows_a_routine_end_only_without_markers(std::string_view text) {
  const std::size_t mark = text.find('%');
  if (mark == std::string_view::npos) {
    return true;
  }
  return std::none_of(routine_ends.begin(), routine_ends.end(), [&](std::string_view end) {
    return mark == 0 || end.starts_with(text.substr(0, mark));
  });
}

constexpr bool routine_ends_told_by_their_forms() {
  return std::all_of(tokens_0_to_39.begin(), tokens_0_to_39.end(),
                     [](const TokenRow& row) {
                       return shows_a_routine_end_only_without_markers(row.text);
                     }) &&
         std::all_of(tokens_40_to_255.begin(), tokens_40_to_255.end(),
                     [](const TokenRow& row) {
                       return shows_a_routine_end_only_without_markers(row.text);
                     }) &&
         std::all_of(sub_codes.begin(), sub_codes.end(), [](const SubCodeRow& row) {
           return shows_a_routine_end_only_without_markers(row.text);
         });
}

static_assert(token_rows_in_order_each_once(), "token rows: each value once, in increasing order");
static_assert(token_rows_cover_the_values_with_a_row(),
              "token rows: exactly the values 0 to 85, 88, 89 and 255");
static_assert(templates_match_layouts(), "a template's markers do not match its layout");
static_assert(sub_code_rows_count_from_one(), "sub-code rows: 1, 2, 3 ... of each token, in order");
static_assert(routine_ends_told_by_their_forms(),
              "a template with markers could show the text of a routine's end");

constexpr decoding::InstructionTable build_instruction_table() {
  decoding::InstructionTable table;
  for (const auto half : token_halves) {
    for (const TokenRow& row : half) {
      table.tokens.at(row.token) = {compile_form(row.text, row.layout), true, 0, 0};
    }
  }
  for (std::size_t i = 0; i < sub_codes.size(); ++i) {
    const SubCodeRow& row = sub_codes.at(i);
    decoding::TokenEntry& entry = table.tokens.at(row.token);
    if (entry.sub_code_count++ == 0) {
      entry.first_sub_code = static_cast<std::uint8_t>(i);
    }
    table.sub_code_forms.at(i) = compile_form(row.text, row.layout);
  }
  for (unsigned token = 0; token < 256; ++token) {
    const decoding::TokenEntry& entry = table.tokens.at(token);
    const Layout& layout = entry.known ? entry.form.layout : decoding::unknown_token.layout;
    const bool text = layout[0] == Field::text || layout[1] == Field::text;
    table.deciding_bytes.at(token) = static_cast<std::uint8_t>(text ? 0 : layout_bytes(layout));
    // The two bytes of a token with sub-codes decide its text only while
    // no sub-code has operands of its own but a text.
    for (std::size_t i = 0; i < entry.sub_code_count; ++i) {
      const Layout& sub_layout = table.sub_code_forms.at(entry.first_sub_code + i).layout;
      if (sub_layout[0] != Field::none && sub_layout[0] != Field::text) {
        throw "a sub-code with operands other than a text";  // stops the compilation
      }
    }
  }
  return table;
}

}  // namespace

constexpr decoding::InstructionTable decoding::instruction_table = build_instruction_table();

std::string decode_token(ImageView image, Position& pos) {
  if (pos >= image.size()) {
    return {};
  }
  const Instruction instruction = decode_instruction(image, pos);
  std::string text(text_room(instruction), '\0');
  text.resize(
      static_cast<std::size_t>(put_instruction_text(text.data(), instruction) - text.data()));
  pos = instruction.end;
  return text;
}

}  // namespace meldor
