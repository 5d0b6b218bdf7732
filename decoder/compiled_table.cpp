#include "decoder/compiled_table.hpp"

#include <algorithm>
#include <span>
#include <string_view>

namespace meldor::decoding {

namespace {

using instruction_rows::token_rows;

// The form of a token value without a meaning. Its %n shows the token value:
// its field is the token byte itself.
constexpr Form unknown_token =
    compile_form(unassigned_token_template, {Field::byte, Field::none}, 0, unassigned_meaning);

// Where the fields of a token row begin, and those of a sub-code row.
constexpr std::size_t token_fields = 1;
constexpr std::size_t sub_code_fields = 2;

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
  const Form form = compile_form(text, layout, token_fields, {});
  for (std::size_t i = 0; i < layout.size(); ++i) {
    const Marker marker = i < form.operand_count ? form.marker(i) : Marker::none;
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

// The listing tells a routine's end by the row's meaning, which
// routine_end_fits checks against the template's text; so a template with
// markers must never show one of those texts: its first fixed piece is not
// empty and does not begin one of them.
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

// The meaning of a row against its template.

constexpr bool has_marker(const Form& form, Marker wanted) {
  for (std::size_t place = 0; place < form.operand_count; ++place) {
    if (form.marker(place) == wanted) {
      return true;
    }
  }
  return false;
}

// A row ends a routine exactly when its text is one of the texts that the
// listing follows by a separator line; such a row stops.
constexpr bool routine_end_fits(std::string_view text, const Meaning& meaning) {
  return meaning.ends_routine == is_routine_end(text) &&
         (!meaning.ends_routine || !meaning.goes_on);
}

// A row has a target exactly when it shows an address; it names the
// interrupt routine exactly when that address shows 0 as OFF.
constexpr bool target_fits(const Form& form, const Meaning& meaning) {
  const bool address =
      has_marker(form, Marker::address) || has_marker(form, Marker::address_or_off);
  return (meaning.target != TargetKind::none) == address &&
         (meaning.target == TargetKind::interrupt) == has_marker(form, Marker::address_or_off);
}

// Whether `text` ends with the name of `space` and its opening bracket,
// as a word of its own ("BYTE[" in "PUSH BYTE[", not in "PUSH BITBYTE[").
constexpr bool ends_with_opening_of(std::string_view text, Space space) {
  const std::string_view name = space_name(space);
  if (name.empty() || text.size() < name.size() + 1 || text.back() != '[') {
    return false;
  }
  const std::size_t name_at = text.size() - name.size() - 1;
  return text.substr(name_at, name.size()) == name && (name_at == 0 || text[name_at - 1] == ' ');
}

// A row's operand names a cell exactly when it shows an index or a system
// variable. A system variable is shown by its name; an index inside the
// brackets of its space's name ("PUSH BYTE[%i]": a cell of BYTE[n]).
constexpr bool operand_cell_fits(const Form& form, const Meaning& meaning) {
  const CellUse& cell = meaning.operand_cell;
  const bool index = has_marker(form, Marker::index);
  const bool variable = has_marker(form, Marker::system_variable);
  if (cell.space == Space::none) {
    return cell.access == Access::none && !index && !variable;
  }
  if (cell.access == Access::none || (index && variable)) {
    return false;
  }
  if (cell.space == Space::system_variable) {
    return variable;
  }
  for (std::size_t place = 0; place < form.operand_count; ++place) {
    if (form.marker(place) == Marker::index) {
      return ends_with_opening_of(form.piece(place), cell.space) &&
             form.piece(place + 1).starts_with(']');
    }
  }
  return false;
}

// A cell that the fixed text names is in that text ("WORDPORT[1]"); a
// system variable used so (DBNZ's counter) is not shown.
constexpr bool fixed_cell_fits(std::string_view text, const CellUse& cell) {
  if (cell.space == Space::none || cell.space == Space::system_variable) {
    return (cell.space == Space::none) == (cell.access == Access::none);
  }
  const std::string_view name = space_name(cell.space);
  const std::size_t at = text.find(name);
  if (cell.access == Access::none || at == std::string_view::npos || cell.index > 8) {
    return false;
  }
  const std::array<char, 3> number = {'[', static_cast<char>('1' + cell.index), ']'};
  return text.substr(at + name.size(), 3) == std::string_view(number.data(), number.size());
}

constexpr bool meaning_fits(std::string_view text, const Layout& layout, std::size_t first_field,
                            const Meaning& meaning) {
  const Form form = compile_form(text, layout, first_field, meaning);
  return routine_end_fits(text, meaning) && target_fits(form, meaning) &&
         operand_cell_fits(form, meaning) && fixed_cell_fits(text, meaning.fixed_cell);
}

constexpr bool meanings_fit(const TokenRow& row) {
  return (!row.assigned || meaning_fits(row.text, row.layout, token_fields, row.meaning)) &&
         std::all_of(row.sub_codes.begin(), row.sub_codes.end(), [](const SubCodeRow& sub_row) {
           return !sub_row.assigned ||
                  meaning_fits(sub_row.text, sub_row.layout, sub_code_fields, sub_row.meaning);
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
constexpr unsigned token_whose_meaning_does_not_fit = first_token_failing(meanings_fit);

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
static_assert(token_whose_meaning_does_not_fit == none_wrong,
              "the meaning of this token's row, or of a row of its sub-code table, does not fit "
              "its template: a routine's end, an address, a cell or port");

constexpr InstructionTable build_instruction_table() {
  InstructionTable table;
  std::size_t forms = 0;
  const auto add = [&table, &forms](const Form& form, std::string_view text) {
    table.forms.at(forms) = form;
    table.templates.at(forms).append(text);
    return static_cast<std::uint8_t>(forms++);
  };
  const std::uint8_t unknown = add(unknown_token, unassigned_token_template);
  std::size_t places = 0;
  for (const TokenRow& row : token_rows) {
    const std::uint8_t own =
        row.assigned ? add(compile_form(row.text, row.layout, token_fields, row.meaning), row.text)
                     : unknown;
    const std::uint8_t length = table.forms.at(own).fixed_length;
    table.tokens.at(row.token) = {static_cast<std::uint16_t>(places),
                                  static_cast<std::uint8_t>(row.sub_codes.size()), length};
    // A sub-code without a meaning has the token's own form, and so has
    // every sub-code past the table, at the place behind it.
    for (const SubCodeRow& sub_row : row.sub_codes) {
      const Form form =
          compile_form(sub_row.text, sub_row.layout, sub_code_fields, sub_row.meaning);
      if (sub_row.assigned && form.text_at == 0 && form.fixed_length != length) {
        stop_compilation("a sub-code row without an inline text has a length of its own");
      }
      table.form_of.at(places++) = sub_row.assigned ? add(form, sub_row.text) : own;
    }
    table.form_of.at(places++) = own;
  }
  return table;
}

}  // namespace

constexpr InstructionTable instruction_table = build_instruction_table();

}  // namespace meldor::decoding
