#include "assembler/assemble.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <numeric>
#include <optional>
#include <string>
#include <variant>

#include "analysis/analysis.hpp"
#include "analysis/info_file.hpp"
#include "analysis/listings.hpp"
#include "assembler/forms.hpp"
#include "assembler/program_files.hpp"
#include "decoder/operands.hpp"
#include "platform/program_size.hpp"

namespace meldor::assembly {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hex_value(char c) { return c <= '9' ? c - '0' : (c >= 'a' ? c - 'a' : c - 'A') + 10; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && is_blank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

void skip_blanks(std::string_view text, std::size_t& at) {
  while (at < text.size() && is_blank(text[at])) {
    ++at;
  }
}

// --- The parts of a line ------------------------------------------------------

// The line without its remark, which begins at the first ";" outside a
// quoted text.
std::string_view without_remark(std::string_view line) {
  bool quoted = false;
  for (std::size_t at = 0; at < line.size(); ++at) {
    if (line[at] == '"') {
      quoted = !quoted;
    } else if (line[at] == ';' && !quoted) {
      return line.substr(0, at);
    }
  }
  return line;
}

// Whether the line begins with the listing's address column ("0016:").
bool has_address_column(std::string_view body) {
  return body.size() >= 5 && std::all_of(body.begin(), body.begin() + 4, is_hex_digit) &&
         body[4] == ':';
}

// The text behind the address column and the byte columns: up to four
// slots of two hex digits or "..", with blanks around them.
std::string_view behind_columns(std::string_view body) {
  std::size_t at = 5;
  for (int slot = 0; slot < 4; ++slot) {
    skip_blanks(body, at);
    const bool pair =
        at + 2 <= body.size() &&
        ((is_hex_digit(body[at]) && is_hex_digit(body[at + 1])) || body.substr(at, 2) == "..");
    if (!pair || (at + 2 < body.size() && !is_blank(body[at + 2]))) {
      break;
    }
    at += 2;
  }
  return trimmed(body.substr(std::min(at, body.size())));
}

// The length of the run of name characters at `at`.
std::size_t name_length(std::string_view text, std::size_t at = 0) {
  std::size_t end = at;
  while (end < text.size() && is_name_character(static_cast<unsigned char>(text[end]))) {
    ++end;
  }
  return end - at;
}

// --- Names ----------------------------------------------------------------------

struct Symbol {
  bool is_cell = false;
  Cell cell;
  std::size_t line = 0;
  Position address = 0;  // of a line's name, once its line is placed
  // False when its definition is wrong: its uses are then not reported as
  // well.
  bool usable = true;
};

using Symbols = std::map<std::string_view, Symbol, std::less<>>;

// The system variables by the names the listing writes.
const std::map<std::string, std::uint8_t, std::less<>>& system_variables() {
  static const auto names = [] {
    std::map<std::string, std::uint8_t, std::less<>> made;
    for (unsigned value = 0; value < 256; ++value) {
      made.emplace(cell_text({Space::system_variable, static_cast<std::uint8_t>(value)}),
                   static_cast<std::uint8_t>(value));
    }
    return made;
  }();
  return names;
}

// --- Matching a text against a form -------------------------------------------------

struct Fixup {
  std::size_t at = 0;     // of the address's high byte, in the line's bytes
  std::string_view name;  // the name of a line
};

struct Encoded {
  std::vector<std::uint8_t> bytes;
  std::vector<Fixup> fixups;
};

// Why a text is no instruction of a form: where it fails and how, ranked
// so that the failure of the form that the text comes nearest is reported.
struct Failure {
  std::size_t at = 0;
  int rank = 0;
  Error error;
  bool quiet = false;  // the fault of a wrong definition, reported there
};

// The ranks of failures: a text that a form takes further, or that fails at
// the same place for a reason nearer the text's meaning, names its fault.
enum Rank : int {
  literal_rank = 0,  // a fixed text of the form differs
  kind_rank = 1,     // an operand is of another kind
  name_rank = 2,     // a name nobody defined
  use_rank = 3,      // a name of the wrong thing
  value_rank = 4,    // an operand's value does not fit
  quiet_rank = 5,
};

using Outcome = std::variant<Encoded, Failure>;

Failure fail(std::size_t at, int rank, Fault fault, std::string_view detail = {},
             std::string_view other = {}, std::int64_t low = 0, std::int64_t high = 0) {
  return {at, rank, {0, fault, std::string(detail), std::string(other), low, high}, false};
}

// What stands at `at`, for a message: up to the next blank.
std::string_view word_at(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && !is_blank(text[end])) {
    ++end;
  }
  return text.substr(std::min(at, text.size()), end - std::min(at, text.size()));
}

// Matches the fixed text `literal` at `at`: its blank stands for one or
// more blanks, and blanks may follow its commas.
bool match_literal(std::string_view text, std::size_t& at, std::string_view literal) {
  for (const char c : literal) {
    if (c == ' ') {
      if (at >= text.size() || !is_blank(text[at])) {
        return false;
      }
      skip_blanks(text, at);
      continue;
    }
    if (at >= text.size() || text[at] != c) {
      return false;
    }
    ++at;
    if (c == ',') {
      skip_blanks(text, at);
    }
  }
  return true;
}

struct Number {
  bool found = false;
  std::int64_t value = 0;
  std::string_view written;
};

// A decimal number at `at`, with a minus sign when `signed_number`. Its
// value stops growing far beyond every range, so that it cannot overflow.
Number read_number(std::string_view text, std::size_t& at, bool signed_number) {
  const std::size_t start = at;
  bool negative = false;
  if (signed_number && at < text.size() && text[at] == '-') {
    negative = true;
    ++at;
  }
  Number number;
  while (at < text.size() && is_digit(text[at])) {
    number.found = true;
    number.value = std::min<std::int64_t>(number.value * 10 + (text[at] - '0'), 1'000'000'000);
    ++at;
  }
  if (!number.found) {
    at = start;
    return number;
  }
  number.value = negative ? -number.value : number.value;
  number.written = text.substr(start, at - start);
  return number;
}

class Matcher {
 public:
  Matcher(std::string_view text, const Symbols& symbols) : text_(text), symbols_(symbols) {}

  Outcome match(const Form& form) {
    Encoded encoded;
    encoded.bytes.push_back(form.token);
    if (form.has_sub_code) {
      encoded.bytes.push_back(form.sub_code);
    }
    std::size_t at = 0;
    std::string_view rest = form.text;
    bool bracket_taken = false;
    for (;;) {
      const std::size_t mark = rest.find('%');
      std::string_view literal = rest.substr(0, mark);
      if (bracket_taken && !literal.empty()) {
        literal.remove_prefix(1);  // the "]" that the index took
      }
      bracket_taken = false;
      const char marker = mark == std::string_view::npos ? '\0' : rest.at(mark + 1);
      const std::string opening = std::string(space_name(form.space)) + "[";
      const bool named_index = marker == 'i' && literal.ends_with(opening);
      if (named_index) {
        literal.remove_suffix(opening.size());
      }
      if (!match_literal(text_, at, literal)) {
        return fail(at, literal_rank, Fault::unexpected, word_at(text_, at));
      }
      if (mark == std::string_view::npos) {
        break;
      }
      rest.remove_prefix(mark + 2);
      std::optional<Failure> failed;
      switch (marker) {
        case 'i':
          failed = index_operand(at, form.space, named_index, encoded);
          bracket_taken = named_index;
          break;
        case 'n': failed = number_operand(at, form, encoded); break;
        case 'v': failed = variable_operand(at, encoded); break;
        case 'o':
        case 's': failed = switch_operand(at, encoded); break;
        case 'a':
        case 'A': failed = address_operand(at, marker == 'A', form.machine_address, encoded); break;
        case 'w': failed = word_operand(at, encoded); break;
        case 't': failed = text_operand(at, encoded); break;
        default: failed = fail(at, literal_rank, Fault::unexpected, word_at(text_, at)); break;
      }
      if (failed) {
        return *failed;
      }
    }
    return finished(at, std::move(encoded));
  }

  // TABLE, TABLEBYTE and BYTES: their values after the word.
  Outcome list(std::string_view word, bool words, bool names) {
    std::size_t at = 0;
    if (!match_literal(text_, at, word) || !match_literal(text_, at, " ")) {
      return fail(at, literal_rank, Fault::unexpected, word_at(text_, at));
    }
    Encoded encoded;
    for (;;) {
      if (names && at < text_.size() && !is_digit(text_[at]) && text_[at] != '-') {
        if (auto failed = line_name(at, encoded)) {
          return *failed;
        }
      } else {
        const Number value = read_number(text_, at, words);
        if (!value.found) {
          return fail(at, kind_rank, Fault::expected, word_at(text_, at), "Zahl");
        }
        const std::int64_t low = words ? -32768 : 0;
        const std::int64_t high = words ? 32767 : 255;
        if (value.value < low || value.value > high) {
          return fail(at, value_rank, Fault::out_of_range, value.written, {}, low, high);
        }
        if (words) {
          push_word(encoded, static_cast<std::uint16_t>(value.value));
        } else {
          encoded.bytes.push_back(static_cast<std::uint8_t>(value.value));
        }
      }
      if (encoded.bytes.size() > longest_program) {
        return fail(at, value_rank, Fault::program_too_long);
      }
      if (at >= text_.size() || text_[at] != ',') {
        break;
      }
      ++at;
      skip_blanks(text_, at);
    }
    return finished(at, std::move(encoded));
  }

  // NOP * n: n NOPs.
  Outcome nop_run() {
    std::size_t at = 0;
    if (!match_literal(text_, at, nop_run_words) || !match_literal(text_, at, " ")) {
      return fail(at, literal_rank, Fault::unexpected, word_at(text_, at));
    }
    const Number count = read_number(text_, at, false);
    if (!count.found) {
      return fail(at, kind_rank, Fault::expected, word_at(text_, at), "Zahl");
    }
    if (count.value < 1 || count.value > static_cast<std::int64_t>(longest_program)) {
      return fail(at, value_rank, Fault::out_of_range, count.written, {}, 1, longest_program);
    }
    Encoded encoded;
    encoded.bytes.assign(static_cast<std::size_t>(count.value), 0);
    return finished(at, std::move(encoded));
  }

 private:
  [[nodiscard]] Outcome finished(std::size_t at, Encoded encoded) const {
    skip_blanks(text_, at);
    if (at < text_.size()) {
      return fail(at, literal_rank, Fault::too_much, text_.substr(at));
    }
    return encoded;
  }

  static void push_word(Encoded& encoded, std::uint16_t value) {
    encoded.bytes.push_back(static_cast<std::uint8_t>(value >> 8U));
    encoded.bytes.push_back(static_cast<std::uint8_t>(value & 0xFFU));
  }

  [[nodiscard]] const Symbol* symbol(std::string_view name) const {
    const auto found = symbols_.find(name);
    return found == symbols_.end() ? nullptr : &found->second;
  }

  // Why the name at `at` is not what belongs there.
  Failure unfit_name(std::size_t at, std::string_view name, std::string_view expected,
                     const Symbol* known) const {
    if (known == nullptr) {
      return is_name(name) ? fail(at, name_rank, Fault::unknown_name, name)
                           : fail(at, kind_rank, Fault::expected, word_at(text_, at), expected);
    }
    if (!known->usable) {
      Failure quiet = fail(at, quiet_rank, Fault::unknown_name, name);
      quiet.quiet = true;
      return quiet;
    }
    return fail(at, use_rank, known->is_cell ? Fault::cell_for_label : Fault::label_for_cell, name);
  }

  // The name of a cell of `space` at `at`.
  std::optional<Failure> cell_name(std::size_t& at, Space space, std::uint8_t& index) const {
    const std::size_t start = at;
    const std::string_view name = text_.substr(at, name_length(text_, at));
    const Symbol* known = symbol(name);
    if (known != nullptr && known->usable && known->is_cell) {
      if (known->cell.space != space) {
        return fail(start, use_rank, Fault::other_cell, name, cell_text(known->cell));
      }
      index = known->cell.index;
      at += name.size();
      return std::nullopt;
    }
    if (known != nullptr && known->usable) {
      return fail(start, use_rank, Fault::label_for_cell, name);
    }
    return unfit_name(start, name, "Zelle", known);
  }

  // The name of a line at `at`: two bytes that its address fills in.
  std::optional<Failure> line_name(std::size_t& at, Encoded& encoded) const {
    const std::size_t start = at;
    const std::string_view name = text_.substr(at, name_length(text_, at));
    const Symbol* known = symbol(name);
    if (known == nullptr || !known->usable || known->is_cell) {
      return unfit_name(start, name, "Adresse", known);
    }
    at += name.size();
    encoded.fixups.push_back({encoded.bytes.size(), name});
    push_word(encoded, 0);
    return std::nullopt;
  }

  // %i: SPACE[n] with n from 1 to 256, or the name of a cell of the space.
  std::optional<Failure> index_operand(std::size_t& at, Space space, bool named,
                                       Encoded& encoded) const {
    const std::size_t start = at;
    const std::string opening = std::string(space_name(space)) + "[";
    std::uint8_t index = 0;
    if (named && !text_.substr(at).starts_with(opening)) {
      if (auto failed = cell_name(at, space, index)) {
        return failed;
      }
      encoded.bytes.push_back(index);
      return std::nullopt;
    }
    at += named ? opening.size() : 0;
    const Number number = read_number(text_, at, false);
    if (!number.found) {
      return fail(at, kind_rank, Fault::expected, word_at(text_, at), "Zahl");
    }
    if (named) {
      if (at >= text_.size() || text_[at] != ']') {
        return fail(at, literal_rank, Fault::unexpected, word_at(text_, at));
      }
      ++at;
    }
    if (number.value < 1 || number.value > 256) {
      return named ? fail(at, value_rank, Fault::no_such_cell, text_.substr(start, at - start))
                   : fail(at, value_rank, Fault::out_of_range, number.written, {}, 1, 256);
    }
    encoded.bytes.push_back(static_cast<std::uint8_t>(number.value - 1));
    return std::nullopt;
  }

  // %n: a number from 0 to 255; for a form of the values without a meaning,
  // the token or sub-code, which must be one of them.
  std::optional<Failure> number_operand(std::size_t& at, const Form& form, Encoded& encoded) const {
    const Number number = read_number(text_, at, false);
    if (!number.found) {
      return fail(at, kind_rank, Fault::expected, word_at(text_, at), "Zahl");
    }
    if (number.value > 255) {
      return fail(at, value_rank, Fault::out_of_range, number.written, {}, 0, 255);
    }
    const auto value = static_cast<std::uint8_t>(number.value);
    switch (form.numbered) {
      case Numbered::operand: encoded.bytes.push_back(value); break;
      case Numbered::unassigned_token:
        if (token_has_meaning(value)) {
          return fail(at, value_rank, Fault::has_meaning, number.written, mnemonic_of(value));
        }
        encoded.bytes.front() = value;
        break;
      case Numbered::unassigned_sub_code:
        if (sub_code_has_meaning(form.token, value)) {
          return fail(at, value_rank, Fault::has_meaning, number.written,
                      mnemonic_of(form.token, value));
        }
        encoded.bytes.push_back(value);
        break;
    }
    return std::nullopt;
  }

  // %v: a system variable by its name, or the name of one.
  std::optional<Failure> variable_operand(std::size_t& at, Encoded& encoded) const {
    const std::string_view name = text_.substr(at, name_length(text_, at));
    const auto& variables = system_variables();
    if (const auto found = variables.find(name); found != variables.end()) {
      at += name.size();
      encoded.bytes.push_back(found->second);
      return std::nullopt;
    }
    std::uint8_t value = 0;
    if (auto failed = cell_name(at, Space::system_variable, value)) {
      if (failed->error.fault == Fault::expected) {
        failed->error.other = "Systemvariable";
      }
      return failed;
    }
    encoded.bytes.push_back(value);
    return std::nullopt;
  }

  // %o, %s: ON for 255, OFF for 0, or the byte as a number.
  std::optional<Failure> switch_operand(std::size_t& at, Encoded& encoded) const {
    const std::string_view word = text_.substr(at, name_length(text_, at));
    if (word == "ON" || word == "OFF") {
      at += word.size();
      encoded.bytes.push_back(word == "ON" ? 255 : 0);
      return std::nullopt;
    }
    const Number number = read_number(text_, at, false);
    if (!number.found) {
      return fail(at, kind_rank, Fault::expected, word_at(text_, at), "ON, OFF oder Zahl");
    }
    if (number.value > 255) {
      return fail(at, value_rank, Fault::out_of_range, number.written, {}, 0, 255);
    }
    encoded.bytes.push_back(static_cast<std::uint8_t>(number.value));
    return std::nullopt;
  }

  // %a, %A: four hex digits, OFF for 0 (%A), or the name of a line; the
  // controller's own addresses (SYS) take no name.
  std::optional<Failure> address_operand(std::size_t& at, bool off, bool machine,
                                         Encoded& encoded) const {
    const std::string_view word = text_.substr(at, name_length(text_, at));
    if (word.size() == 4 && std::all_of(word.begin(), word.end(), is_hex_digit)) {
      at += word.size();
      const unsigned value = std::accumulate(
          word.begin(), word.end(), 0U,
          [](unsigned sum, char c) { return sum << 4U | static_cast<unsigned>(hex_value(c)); });
      push_word(encoded, static_cast<std::uint16_t>(value));
      return std::nullopt;
    }
    if (off && word == "OFF") {
      at += word.size();
      push_word(encoded, 0);
      return std::nullopt;
    }
    if (machine || word.empty()) {
      return fail(at, kind_rank, Fault::expected, word_at(text_, at), "Adresse");
    }
    return line_name(at, encoded);
  }

  // %w: a signed 16-bit number.
  std::optional<Failure> word_operand(std::size_t& at, Encoded& encoded) const {
    const Number number = read_number(text_, at, true);
    if (!number.found) {
      return fail(at, kind_rank, Fault::expected, word_at(text_, at), "Zahl");
    }
    if (number.value < -32768 || number.value > 32767) {
      return fail(at, value_rank, Fault::out_of_range, number.written, {}, -32768, 32767);
    }
    push_word(encoded, static_cast<std::uint16_t>(number.value));
    return std::nullopt;
  }

  // %t: quoted runs and byte values, separated by commas, ending with 0
  // (which may be left out).
  std::optional<Failure> text_operand(std::size_t& at, Encoded& encoded) const {
    std::vector<std::uint8_t> bytes;
    bool ended = false;
    for (;;) {
      if (ended) {
        return fail(at, value_rank, Fault::zero_inside_text);
      }
      if (at < text_.size() && text_[at] == '"') {
        const std::size_t close = text_.find('"', at + 1);
        if (close == std::string_view::npos) {
          return fail(text_.size(), value_rank, Fault::unclosed_quote);
        }
        const std::string_view run = text_.substr(at + 1, close - at - 1);
        if (run.find('\0') != std::string_view::npos) {
          return fail(at, value_rank, Fault::zero_inside_text);
        }
        bytes.insert(bytes.end(), run.begin(), run.end());
        at = close + 1;
      } else {
        const Number number = read_number(text_, at, false);
        if (!number.found) {
          return fail(at, kind_rank, Fault::expected, word_at(text_, at), "Text");
        }
        if (number.value > 255) {
          return fail(at, value_rank, Fault::out_of_range, number.written, {}, 0, 255);
        }
        if (number.value == 0) {
          ended = true;
        } else {
          bytes.push_back(static_cast<std::uint8_t>(number.value));
        }
      }
      if (at >= text_.size() || text_[at] != ',') {
        break;
      }
      ++at;
      skip_blanks(text_, at);
    }
    // The room of a text: what a program holds beside the instruction's
    // other bytes and the text's zero byte.
    const std::size_t room = longest_program - encoded.bytes.size() - 1;
    if (bytes.size() > room) {
      return fail(at, value_rank, Fault::text_too_long, {}, {},
                  static_cast<std::int64_t>(bytes.size()), static_cast<std::int64_t>(room));
    }
    encoded.bytes.insert(encoded.bytes.end(), bytes.begin(), bytes.end());
    encoded.bytes.push_back(0);
    return std::nullopt;
  }

  std::string_view text_;
  const Symbols& symbols_;
};

// --- Candidates by first word -----------------------------------------------------

enum class Kind : std::uint8_t { form, word_table, byte_table, nop_run, bytes };

struct Candidate {
  Kind kind = Kind::form;
  const Form* form = nullptr;
};

// The forms, and the listing's own lines, by the first word of their text.
const std::multimap<std::string_view, Candidate, std::less<>>& candidates() {
  static const auto by_word = [] {
    std::multimap<std::string_view, Candidate, std::less<>> made;
    for (const Form& form : forms()) {
      made.emplace(first_word(form.text), Candidate{Kind::form, &form});
    }
    made.emplace(word_table_word, Candidate{Kind::word_table, nullptr});
    made.emplace(byte_table_word, Candidate{Kind::byte_table, nullptr});
    made.emplace(first_word(nop_run_words), Candidate{Kind::nop_run, nullptr});
    made.emplace(bytes_word, Candidate{Kind::bytes, nullptr});
    return made;
  }();
  return by_word;
}

bool better(const Failure& failure, const Failure& than) {
  return failure.at > than.at || (failure.at == than.at && failure.rank > than.rank);
}

// The bytes of the instruction `text`, or why it is none.
Outcome encode(std::string_view text, const Symbols& symbols) {
  const std::string_view mnemonic = first_word(text);
  const auto [first, last] = candidates().equal_range(mnemonic);
  if (first == last) {
    return fail(0, literal_rank, Fault::unknown_mnemonic, mnemonic);
  }
  Matcher matcher(text, symbols);
  std::optional<Failure> best;
  for (auto candidate = first; candidate != last; ++candidate) {
    Outcome outcome;
    switch (candidate->second.kind) {
      case Kind::form: outcome = matcher.match(*candidate->second.form); break;
      case Kind::word_table: outcome = matcher.list(word_table_word, true, true); break;
      case Kind::byte_table: outcome = matcher.list(byte_table_word, false, false); break;
      case Kind::nop_run: outcome = matcher.nop_run(); break;
      case Kind::bytes: outcome = matcher.list(bytes_word, false, false); break;
    }
    if (std::holds_alternative<Encoded>(outcome)) {
      return outcome;
    }
    const Failure& failure = std::get<Failure>(outcome);
    if (!best || better(failure, *best)) {
      best = failure;
    }
  }
  Failure& failure = *best;
  const bool at_end = failure.at >= text.size();
  if (at_end &&
      (failure.error.fault == Fault::unexpected || failure.error.fault == Fault::expected)) {
    failure.error.fault = Fault::incomplete;
    failure.error.detail = text;
  }
  return failure;
}

// --- The passes ---------------------------------------------------------------------

struct SourceLine {
  std::size_t number = 0;
  std::string_view label;  // a name for the line that follows
  std::string_view text;   // an instruction
};

class Assembler {
 public:
  Assembly run(std::string_view text) {
    read_lines(text);
    place_lines();
    fill_in_addresses();
    std::stable_sort(assembly_.errors.begin(), assembly_.errors.end(),
                     [](const Error& a, const Error& b) { return a.line < b.line; });
    if (!assembly_.errors.empty()) {
      assembly_.program.clear();
      assembly_.placements.clear();
    }
    return std::move(assembly_);
  }

 private:
  void error(std::size_t line, Error made) {
    made.line = line;
    assembly_.errors.push_back(std::move(made));
  }
  void error(std::size_t line, Fault fault, std::string_view detail = {}, std::int64_t low = 0) {
    error(line, Error{line, fault, std::string(detail), {}, low, 0});
  }

  // The first pass: each line taken apart, and the names that the lines
  // define.
  void read_lines(std::string_view text) {
    std::size_t number = 0;
    while (!text.empty()) {
      const std::size_t end = std::min(text.find('\n'), text.size());
      std::string_view line = text.substr(0, end);
      text.remove_prefix(std::min(end + 1, text.size()));
      ++number;
      if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
      }
      read_line(trimmed(without_remark(line)), number);
    }
  }

  void read_line(std::string_view body, std::size_t number) {
    if (body.empty()) {
      return;
    }
    if (has_address_column(body)) {
      const std::string_view instruction = behind_columns(body);
      if (instruction.empty()) {
        error(number, Fault::instruction_missing);
        return;
      }
      lines_.push_back({number, {}, instruction});
      return;
    }
    const std::size_t name_end = name_length(body);
    if (name_end > 0 && name_end < body.size() && body[name_end] == ':') {
      const std::string_view name = body.substr(0, name_end);
      define(name, number, std::nullopt);
      lines_.push_back({number, name, trimmed(body.substr(name_end + 1))});
      return;
    }
    std::size_t after_name = name_end;
    skip_blanks(body, after_name);
    if (name_end > 0 && after_name < body.size() && body[after_name] == '=') {
      declare_cell(body.substr(0, name_end), trimmed(body.substr(after_name + 1)), number);
      return;
    }
    lines_.push_back({number, {}, body});
  }

  // NAME = CELL.
  void declare_cell(std::string_view name, std::string_view cell_word, std::size_t number) {
    const CellWord cell = cell_of_word(cell_word);
    if (!cell.cell_form) {
      error(number,
            Error{number, Fault::expected, std::string(word_at(cell_word, 0)), "Zelle", 0, 0});
    } else if (!cell.exists) {
      error(number, Fault::no_such_cell, cell_word);
    }
    define(name, number, cell.cell, cell.cell_form && cell.exists);
  }

  // A name for a line, or (with `cell`) for a cell; a name whose definition
  // is wrong is not `usable`.
  void define(std::string_view name, std::size_t number, std::optional<Cell> cell,
              bool usable = true) {
    if (!is_name(name)) {
      error(number, Fault::not_a_name, name);
      usable = false;
    }
    const auto [found, fresh] = symbols_.try_emplace(name);
    if (!fresh) {
      error(number, Fault::defined_twice, name, static_cast<std::int64_t>(found->second.line));
      return;
    }
    Symbol& symbol = found->second;
    symbol.line = number;
    symbol.is_cell = cell.has_value();
    symbol.cell = cell.value_or(Cell{});
    symbol.usable = usable;
  }

  // The second pass: each instruction's bytes, one after another, and the
  // address of each line's name.
  void place_lines() {
    bool too_long = false;
    for (const SourceLine& line : lines_) {
      if (!line.label.empty()) {
        const auto found = symbols_.find(line.label);
        if (found != symbols_.end() && found->second.line == line.number) {
          found->second.address = program_start + assembly_.program.size();
        }
      }
      if (line.text.empty()) {
        continue;
      }
      Outcome outcome = encode(line.text, symbols_);
      if (Failure* failure = std::get_if<Failure>(&outcome)) {
        if (!failure->quiet) {
          error(line.number, std::move(failure->error));
        }
        continue;
      }
      auto& encoded = std::get<Encoded>(outcome);
      if (too_long || assembly_.program.size() + encoded.bytes.size() > longest_program) {
        if (!too_long) {
          error(line.number, Fault::program_too_long);
        }
        too_long = true;
        continue;
      }
      std::transform(encoded.fixups.begin(), encoded.fixups.end(), std::back_inserter(fixups_),
                     [this](const Fixup& fixup) {
                       return Fixup{assembly_.program.size() + fixup.at, fixup.name};
                     });
      assembly_.placements.push_back(
          {line.number, program_start + assembly_.program.size(), encoded.bytes.size()});
      assembly_.program.insert(assembly_.program.end(), encoded.bytes.begin(), encoded.bytes.end());
    }
  }

  void fill_in_addresses() {
    for (const Fixup& fixup : fixups_) {
      const Position address = symbols_.find(fixup.name)->second.address;
      assembly_.program.at(fixup.at) = static_cast<std::uint8_t>(address >> 8U);
      assembly_.program.at(fixup.at + 1) = static_cast<std::uint8_t>(address & 0xFFU);
    }
  }

  std::vector<SourceLine> lines_;
  Symbols symbols_;
  std::vector<Fixup> fixups_;
  Assembly assembly_;
};

}  // namespace

Assembly assemble(std::string_view text) { return Assembler().run(text); }

}  // namespace meldor::assembly
