/*
 * Flattens the decoder's token rows and their sub-code tables into one list of forms, built on the
 * first call of forms(). The other lookups read the same rows directly, so they agree with that
 * list. They index the rows by token value, which needs the rows in that order without gaps.
 */
#include "assembler/forms.hpp"

#include <vector>

#include "analysis/notation.hpp"
#include "decoder/instruction_table.hpp"

namespace meldor::assembly {

namespace {

using instruction_rows::token_rows;

Form form_of(std::string_view text, std::uint8_t token, const Layout& layout,
             const Meaning& meaning) {
  Form form;
  form.text = text;
  form.token = token;
  form.layout = layout;
  form.space = meaning.operand_cell.space;
  form.machine_address = meaning.target == TargetKind::machine;
  return form;
}

std::vector<Form> make_forms() {
  std::vector<Form> made;
  bool unassigned_token = false;
  for (const TokenRow& row : token_rows) {
    if (!row.assigned) {
      // One form stands for every token value without a meaning.
      if (!unassigned_token) {
        // The form carries the token of the first such row; numbered says that the real token is
        // the number in the text.
        Form form = form_of(unassigned_token_template, row.token, {}, unassigned_meaning);
        form.numbered = Numbered::unassigned_token;
        made.push_back(form);
        unassigned_token = true;
      }
      continue;
    }
    if (row.sub_codes.empty()) {
      made.push_back(
          form_of(spelled_template(row.token, row.text), row.token, row.layout, row.meaning));
      continue;
    }
    // The token's own template shows a sub-code without a meaning.
    Form fallback = form_of(row.text, row.token, {}, row.meaning);
    // has_sub_code stays false, since the sub-code is the number in the text and not fixed by the
    // form.
    fallback.numbered = Numbered::unassigned_sub_code;
    made.push_back(fallback);
    for (const SubCodeRow& sub_row : row.sub_codes) {
      if (sub_row.assigned) {
        Form form = form_of(sub_row.text, row.token, sub_row.layout, sub_row.meaning);
        form.has_sub_code = true;
        form.sub_code = sub_row.sub_code;
        made.push_back(form);
      }
    }
  }
  return made;
}

}  // namespace

std::span<const Form> forms() {
  // The vector never changes once made, so the spans handed out stay valid.
  static const std::vector<Form> all = make_forms();
  return all;
}

std::string_view first_word(std::string_view text) { return text.substr(0, text.find(' ')); }

bool token_has_meaning(std::uint8_t token) { return token_rows[token].assigned; }

bool sub_code_has_meaning(std::uint8_t token, std::uint8_t sub_code) {
  const std::span<const SubCodeRow> table = token_rows[token].sub_codes;
  // The table of a token without sub-codes is empty, so the size check fails before anything is
  // indexed.
  return sub_code < table.size() && table[sub_code].assigned;
}

std::string_view mnemonic_of(std::uint8_t token, int sub_code) {
  const TokenRow& row = token_rows[token];
  std::string_view text = spelled_template(row.token, row.text);
  // The sign is tested before the cast, which would turn the default -1 into sub-code 255. A
  // sub-code without a meaning keeps the token's own text.
  if (sub_code >= 0 && sub_code_has_meaning(token, static_cast<std::uint8_t>(sub_code))) {
    text = row.sub_codes[static_cast<std::size_t>(sub_code)].text;
  }
  text = text.substr(0, text.find('%'));
  while (!text.empty() && text.back() == ' ') {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace meldor::assembly
