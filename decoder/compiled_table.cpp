#include "decoder/compiled_table.hpp"

#include <algorithm>
#include <span>
#include <string_view>

namespace meldor::decoding {

namespace {

using instruction_rows::token_rows;

// The form of a token value without a meaning. Its %n shows the token value,
// which decode_instruction puts first among the values; it reads no operand.
constexpr Form unknown_token = compile_form("UNKNOWN TOKEN %n", {});

// The checks of the rows, made when the program is compiled.

constexpr bool marker_fits(Marker marker, Field field) {
  switch (marker) {
    case Marker::index:
    case Marker::system_variable:
    case Marker::on_off: return field == Field::byte;
    case Marker::number: return field == Field::byte || field == Field::sub_code;
    case Marker::address:
    case Marker::address_or_off:
    case Marker::word_constant: return field == Field::word;
    case Marker::inline_text: return field == Field::text;
    case Marker::none: return field == Field::none;
  }
  return false;
}

// The template is not empty and has one marker for each field of the
// layout, in order, each of a kind that fits its field; the layout's empty
// places come last.
constexpr bool template_fits_layout(std::string_view text, const Layout& layout) {
  if (text.empty() || (layout[0] == Field::none && layout[1] != Field::none)) {
    return false;
  }
  const Form form = compile_form(text, layout);
  for (std::size_t i = 0; i < layout.size(); ++i) {
    const Marker marker = i < form.count ? form.steps.at(i).marker : Marker::none;
    if (!marker_fits(marker, layout.at(i))) {
      return false;
    }
  }
  return true;
}

constexpr bool has_sub_code_field(const Layout& layout) {
  return std::find(layout.begin(), layout.end(), Field::sub_code) != layout.end();
}

// A token has a sub-code table exactly when its layout is the sub-code
// field alone.
constexpr bool token_row_fits(const TokenRow& row) {
  const bool sub_coded = row.layout == Layout{Field::sub_code, Field::none};
  return !row.assigned ||
         (template_fits_layout(row.text, row.layout) && sub_coded == !row.sub_codes.empty() &&
          sub_coded == has_sub_code_field(row.layout));
}

constexpr bool sub_code_row_fits(const SubCodeRow& row) {
  return !row.assigned ||
         (template_fits_layout(row.text, row.layout) && !has_sub_code_field(row.layout));
}

constexpr bool sub_code_rows_fit(const TokenRow& row) {
  return std::all_of(row.sub_codes.begin(), row.sub_codes.end(), sub_code_row_fits);
}

constexpr bool sub_code_rows_in_place(const TokenRow& row) {
  for (std::size_t place = 0; place < row.sub_codes.size(); ++place) {
    if (row.sub_codes[place].sub_code != place) {
      return false;
    }
  }
  return true;
}

// compile_form tells a routine's end only by a template without markers, so
// a template with markers must never show one of those texts: its first
// fixed piece is not empty and does not begin one of them.
constexpr bool cannot_show_a_routine_end(std::string_view text) {
  const std::size_t mark = text.find('%');
  return mark == std::string_view::npos ||
         std::none_of(routine_ends.begin(), routine_ends.end(), [&](std::string_view end) {
           return mark == 0 || end.starts_with(text.substr(0, mark));
         });
}

constexpr bool routine_ends_told(const TokenRow& row) {
  return cannot_show_a_routine_end(row.text) &&
         std::all_of(row.sub_codes.begin(), row.sub_codes.end(), [](const SubCodeRow& sub_row) {
           return cannot_show_a_routine_end(sub_row.text);
         });
}

// Each check gives the first value whose row is wrong, or 256 when none is.
// Each result is a constant of its own, so that the compiler's message
// names the value.
constexpr unsigned none_wrong = 256;

constexpr unsigned first_token_row_out_of_place() {
  for (unsigned place = 0; place < token_rows.size(); ++place) {
    if (token_rows.at(place).token != place) {
      return place;
    }
  }
  return none_wrong;
}

template <typename Check>
constexpr unsigned first_token_failing(Check check) {
  const auto* const row = std::find_if_not(token_rows.begin(), token_rows.end(), check);
  return row == token_rows.end() ? none_wrong : row->token;
}

constexpr unsigned token_row_out_of_place = first_token_row_out_of_place();
constexpr unsigned token_not_fitting_its_layout = first_token_failing(token_row_fits);
constexpr unsigned token_with_a_sub_code_row_out_of_place =
    first_token_failing(sub_code_rows_in_place);
constexpr unsigned token_with_a_sub_code_not_fitting_its_layout =
    first_token_failing(sub_code_rows_fit);
constexpr unsigned token_that_may_show_a_routine_end = first_token_failing(routine_ends_told);

static_assert(token_rows.size() == 256, "token rows: one for each value from 0 to 255");
static_assert(token_row_out_of_place == none_wrong,
              "token rows: this row does not stand at the place of its value");
static_assert(token_not_fitting_its_layout == none_wrong,
              "token rows: the template of this token does not match its layout");
static_assert(token_with_a_sub_code_row_out_of_place == none_wrong,
              "sub-code rows: a row of this token's table does not stand at the place of its "
              "sub-code");
static_assert(token_with_a_sub_code_not_fitting_its_layout == none_wrong,
              "sub-code rows: a template of this token's table does not match its layout");
static_assert(token_that_may_show_a_routine_end == none_wrong,
              "a template with markers of this token could show the text of a routine's end");

constexpr InstructionTable build_instruction_table() {
  InstructionTable table;
  std::size_t sub_code_forms = 0;
  for (const TokenRow& row : token_rows) {
    TokenEntry& entry = table.tokens.at(row.token);
    entry.form = row.assigned ? compile_form(row.text, row.layout) : unknown_token;
    entry.first_sub_code = static_cast<std::uint16_t>(sub_code_forms);
    entry.sub_code_count = static_cast<std::uint16_t>(row.sub_codes.size());
    // A sub-code without a meaning gets an empty form, which leaves the
    // token's own form to show it.
    for (const SubCodeRow& sub_row : row.sub_codes) {
      table.sub_code_forms.at(sub_code_forms++) =
          sub_row.assigned ? compile_form(sub_row.text, sub_row.layout) : Form{};
    }
  }
  return table;
}

}  // namespace

constexpr InstructionTable instruction_table = build_instruction_table();

}  // namespace meldor::decoding
