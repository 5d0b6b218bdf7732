/*
 * Reads a text file of names, comments and hints, and fits what it says to an analysed program.
 * Parsing takes the text line by line, sorts each entry by its first word into the lists of an
 * InfoFile, and records a faulty line as a numbered problem while the lines after it are still
 * read. The addresses can then be checked against the size of the image, and the hints are in the
 * form the analysis takes. Once an analysis exists, the names and comments are matched with its
 * lines; those that fit become annotations, and the rest become further problems, kept in line
 * order.
 */
#include "analysis/info_file.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <iterator>
#include <optional>
#include <utility>

#include "platform/cp437.hpp"
#include "platform/program_size.hpp"

namespace meldor {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The carriage return is dropped only at the back, where a line ending of CR and LF leaves it once
// the text is split at the line feed.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (is_blank(text.back()) || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// The next word of `text`, which loses it and the blanks in front.
std::string_view next_word(std::string_view& text) {
  // When nothing but blanks is left, the word comes back empty; callers take that as a missing
  // word.
  text = trimmed(text);
  std::size_t end = 0;
  while (end < text.size() && !is_blank(text[end])) {
    ++end;
  }
  const std::string_view word = text.substr(0, end);
  text.remove_prefix(end);
  return word;
}

// One to four hexadecimal digits in either case, without prefix, so the value never exceeds
// 0xFFFF: "7e" gives 7 * 16 + 14 = 126. Anything else gives no value.
std::optional<Position> address_of(std::string_view word) {
  if (word.empty() || word.size() > 4) {
    return std::nullopt;
  }
  Position value = 0;
  for (const char c : word) {
    const int digit = std::isdigit(static_cast<unsigned char>(c)) != 0 ? c - '0'
                      : c >= 'a' && c <= 'f'                           ? c - 'a' + 10
                      : c >= 'A' && c <= 'F'                           ? c - 'A' + 10
                                                                       : -1;
    if (digit < 0) {
      return std::nullopt;
    }
    value = value * 16 + static_cast<Position>(digit);
  }
  return value;
}

std::string hex4(Position address) {
  std::string text;
  append_address(text, static_cast<std::uint16_t>(address));
  return text;
}

std::string upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return result;
}

// The spaces whose cells are written with a number in brackets; system variables are written by
// name alone and are looked up separately.
constexpr std::array<Space, 8> index_spaces = {
    Space::bit_memory, Space::byte_memory, Space::word_memory,  Space::bit_port,
    Space::byte_port,  Space::word_port,   Space::analog_input, Space::analog_output,
};

// The name of the system variable `value`.
std::string system_variable_text(std::uint8_t value) {
  return cell_text({Space::system_variable, value});
}

// Compares the word, in capitals, with the listing's own text for each of the 256 possible values,
// so input and listing share one spelling. Where two values had the same text, the lower would
// win.
std::optional<std::uint8_t> system_variable_of(std::string_view word) {
  const std::string wanted = upper(word);
  for (unsigned value = 0; value < 256; ++value) {
    if (system_variable_text(static_cast<std::uint8_t>(value)) == wanted) {
      return static_cast<std::uint8_t>(value);
    }
  }
  return std::nullopt;
}

// The letters of code page 437 beyond ASCII that a name may hold: the
// accented Latin letters, and sharp s.
bool is_cp437_letter(unsigned char byte) {
  return (byte >= 0x80 && byte <= 0x9A) || (byte >= 0xA0 && byte <= 0xA5) || byte == 0xE1;
}

// Words that a name may not take, in whatever case they are written. A name of exactly four
// hexadecimal digits, such as "FACE", would read as an address; "BAD", with three, is allowed
// here.
bool is_reserved(std::string_view name) {
  const std::string word = upper(name);
  return word == "ON" || word == "OFF" || word == "STACK" || system_variable_of(word) ||
         (name.size() == 4 && address_of(name));
}

// Takes the lines in order through line(), then needs one call of finish(), without which
// hint_lines stays empty. It writes into the caller's InfoFile, which must outlive it.
class Parser {
 public:
  explicit Parser(InfoFile& info) : info_(info) {}

  // A name given, to what, in which line.
  struct Given {
    // The name is held in code page 437, the thing in its normal written form, so that "7e" and
    // "007e" count as the same place.
    std::string name;
    std::string thing;
    std::size_t line = 0;
  };

  // Keywords match in lower case only. The UTF-8 test comes before the test for '#', so it covers
  // remarks as well; name_entry and comment_entry use the converted text without a test of their
  // own and so must not run before it.
  void line(std::string_view text, std::size_t number) {
    number_ = number;
    const auto wide = utf8_to_utf16(text);
    if (!wide) {
      problem(InfoFault::not_utf8);
      return;
    }
    std::string_view rest = trimmed(text);
    if (rest.empty() || rest.front() == '#') {
      return;
    }
    const std::string_view keyword = next_word(rest);
    if (keyword == "name") {
      name_entry(rest);
    } else if (keyword == "comment") {
      comment_entry(rest);
    } else if (keyword == "entry") {
      // The order matters: address_word takes its word off `rest` before no_more_words looks at
      // what remains, and a bad address ends the test there, so the line gets one problem, not
      // two.
      if (const auto address = address_word(rest); address && no_more_words(rest)) {
        info_.hints.entries.push_back(*address);
        entry_lines_.push_back(number_);
      }
    } else if (keyword == "table") {
      table_entry(rest);
    } else if (keyword == "code") {
      if (const auto address = address_word(rest); address && no_more_words(rest)) {
        override_at(*address, Override::code);
      }
    } else {
      problem(InfoFault::unknown_entry, std::string(keyword));
    }
  }

  // Puts the line numbers of the entries first and those of the overrides after them, the order in
  // which check_addresses walks the hints. The two kinds may be mixed in the file, which is why
  // they are gathered apart.
  void finish() {
    info_.hint_lines = entry_lines_;
    info_.hint_lines.insert(info_.hint_lines.end(), override_lines_.begin(), override_lines_.end());
  }

 private:
  // Callers give up the line after a problem, so parsing adds at most one for each line, in rising
  // line order; add_problems relies on that order.
  void problem(InfoFault fault, std::string detail = {}, std::string other = {},
               std::size_t other_line = 0) {
    info_.problems.push_back({number_, fault, std::move(detail), std::move(other), other_line});
  }

  std::optional<Position> address_word(std::string_view& rest) {
    const std::string_view word = next_word(rest);
    const auto address = address_of(word);
    if (!address) {
      problem(InfoFault::address_expected, std::string(word));
    }
    return address;
  }

  // Works on its own copy of `rest`, so the caller's view stays as it was.
  bool no_more_words(std::string_view rest) {
    const std::string_view word = next_word(rest);
    if (!word.empty()) {
      problem(InfoFault::too_many_words, std::string(word));
      return false;
    }
    return true;
  }

  // Both lists must grow together: the position in one is the position in the other.
  void override_at(Position address, Override what) {
    info_.hints.overrides.push_back({address, what});
    override_lines_.push_back(number_);
  }

  void table_entry(std::string_view rest) {
    const auto address = address_word(rest);
    if (!address) {
      return;
    }
    const std::string_view kind = next_word(rest);
    if (kind != "words" && kind != "bytes" && kind != "addresses") {
      problem(InfoFault::table_kind_expected, std::string(kind));
      return;
    }
    if (no_more_words(rest)) {
      override_at(*address, kind == "words"   ? Override::word_table
                            : kind == "bytes" ? Override::byte_table
                                              : Override::address_table);
    }
  }

  void comment_entry(std::string_view rest) {
    const auto address = address_word(rest);
    if (!address) {
      return;
    }
    // The rest of the line is the comment, with the blanks inside it kept, so there is no test for
    // extra words. Both encodings are stored.
    const std::string utf8(trimmed(rest));
    info_.comments.push_back({*address, *utf8_to_cp437(utf8), utf8, number_});
  }

  // The tests run from the first word to the last and stop at the first fault. Nothing is stored
  // until all have passed, distinct() last, since that one also records the name.
  void name_entry(std::string_view rest) {
    const std::string_view what = next_word(rest);
    const std::string_view name_word = next_word(rest);
    if (what.empty()) {
      problem(InfoFault::address_or_cell_expected);
      return;
    }
    // An address is tried first, so a word of up to four hexadecimal digits is never looked up as
    // a cell.
    const std::optional<Position> given_address = address_of(what);
    const bool names_address = given_address.has_value();
    const Position address = given_address.value_or(0);
    const CellWord cell = names_address ? CellWord{} : cell_of_word(what);
    if (!names_address && !cell.cell_form) {
      problem(InfoFault::address_or_cell_expected, std::string(what));
      return;
    }
    // A word with the form of a cell but a number out of range gets its own fault, apart from a
    // word that is no cell at all.
    if (cell.cell_form && !cell.exists) {
      problem(InfoFault::no_such_cell, std::string(what));
      return;
    }
    if (name_word.empty()) {
      problem(InfoFault::name_expected);
      return;
    }
    // From here on the name is in code page 437, one byte a character, as is_name expects;
    // problems still show it in UTF-8.
    const std::string name = *utf8_to_cp437(name_word);
    if (!is_name(name)) {
      problem(InfoFault::not_a_name, std::string(name_word));
      return;
    }
    if (!no_more_words(rest)) {
      return;
    }
    const std::string thing = names_address ? hex4(address) : cell_text(cell.cell);
    if (!distinct(name, thing)) {
      return;
    }
    if (names_address) {
      info_.address_names.push_back({address, name, number_});
    } else {
      info_.cell_names.push_back({cell.cell, name, number_});
    }
  }

  // One name for one thing, and one thing for one name.
  bool distinct(const std::string& name, const std::string& thing) {
    // Giving the same name to the same thing again passes both tests and is accepted. Names are
    // compared with their case, so "Pump" and "pump" are two names.
    for (const Given& given : given_) {
      if (given.name == name && given.thing != thing) {
        problem(InfoFault::name_taken, cp437_to_utf8(name), given.thing, given.line);
        return false;
      }
      if (given.thing == thing && given.name != name) {
        problem(InfoFault::named_twice, thing, cp437_to_utf8(given.name), given.line);
        return false;
      }
    }
    given_.push_back({name, thing, number_});
    return true;
  }

  InfoFile& info_;
  std::size_t number_ = 0;
  std::vector<Given> given_;
  // Line numbers that run parallel to hints.entries and, below, to hints.overrides.
  std::vector<std::size_t> entry_lines_;
  std::vector<std::size_t> override_lines_;
};

}  // namespace

bool is_name_character(unsigned char byte) {
  // By the bytes themselves, whatever the locale says of those beyond ASCII.
  const bool ascii_letter_or_digit =
      (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9');
  return ascii_letter_or_digit || byte == '_' || is_cp437_letter(byte);
}

// The test for an empty name must stay first, as the next one reads the first character.
bool is_name(std::string_view name) {
  const auto name_character = [](char c) {
    return is_name_character(static_cast<unsigned char>(c));
  };
  return !name.empty() && std::isdigit(static_cast<unsigned char>(name[0])) == 0 &&
         // cppcheck-suppress invalidLifetime ; a view of the caller's text, which outlives the call
         std::all_of(name.begin(), name.end(), name_character) && !is_reserved(name);
}

// The result has three outcomes: not a cell (cell_form false), a cell that cannot exist (cell_form
// only), or a real cell. Numbers are written from 1 but stored from 0: "byte[2]" gives index 1,
// while "WORDPORT[2]" has the form but does not exist.
CellWord cell_of_word(std::string_view word) {
  CellWord result;
  const std::size_t open = word.find('[');
  if (open == std::string_view::npos) {
    if (const auto value = system_variable_of(word)) {
      result = {true, true, {Space::system_variable, *value}};
    }
    return result;
  }
  const std::string name = upper(word.substr(0, open));
  const auto* const space = std::find_if(index_spaces.begin(), index_spaces.end(),
                                         [&name](Space s) { return space_name(s) == name; });
  // At least one character must stand between the brackets: "BYTE[]" has 6 characters, fewer than
  // 4 + 3, and is refused.
  if (space == index_spaces.end() || word.back() != ']' || word.size() < open + 3) {
    return result;
  }
  const std::string_view digits = word.substr(open + 1, word.size() - open - 2);
  unsigned number = 0;
  for (const char c : digits) {
    // The limit keeps the number from overflowing, however many digits follow. It is tested before
    // a digit is added, so 1001 still counts as a cell that does not exist, while 10010 is refused
    // as no cell at its last digit.
    if (std::isdigit(static_cast<unsigned char>(c)) == 0 || number > 1000) {
      return result;
    }
    number = number * 10 + static_cast<unsigned>(c - '0');
  }
  result.cell_form = true;
  // The highest number, 256, becomes index 255, which just fits the 8-bit index.
  const unsigned last = *space == Space::word_port ? 1 : 256;
  result.exists = number >= 1 && number <= last;
  result.cell = {*space, static_cast<std::uint8_t>(result.exists ? number - 1 : 0)};
  return result;
}

InfoFile parse_info_file(std::string_view text) {
  InfoFile info;
  if (text.size() > longest_info_file) {
    info.problems.push_back({0, InfoFault::too_long, {}, {}, 0});
    return info;
  }
  // Left in place, the mark would become part of the first word and hide its keyword.
  if (text.starts_with(utf8_byte_order_mark)) {
    text.remove_prefix(utf8_byte_order_mark.size());
  }
  Parser parser(info);
  std::size_t number = 0;
  while (!text.empty()) {
    // Without a line feed, find gives npos and the minimum takes the rest of the text, so a last
    // line with no ending is read too.
    const std::size_t end = std::min(text.find('\n'), text.size());
    parser.line(text.substr(0, end), ++number);
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  parser.finish();
  return info;
}

namespace {

// Adds `more` (one problem at most for a line) to the problems of the file,
// all in line order.
void add_problems(InfoFile& info, std::vector<InfoProblem> more) {
  // The merge needs both lists sorted, and the file's own already is. For equal lines, the
  // problems already in the file come first.
  const auto by_line = [](const InfoProblem& a, const InfoProblem& b) { return a.line < b.line; };
  std::sort(more.begin(), more.end(), by_line);
  std::vector<InfoProblem> all;
  all.reserve(info.problems.size() + more.size());
  std::merge(std::make_move_iterator(info.problems.begin()),
             std::make_move_iterator(info.problems.end()), std::make_move_iterator(more.begin()),
             std::make_move_iterator(more.end()), std::back_inserter(all), by_line);
  info.problems = std::move(all);
}

}  // namespace

// `image_size` counts the bytes in front of the program too, as addresses do: valid ones run from
// program_start to image_size - 1.
void check_addresses(InfoFile& info, std::size_t image_size) {
  std::vector<InfoProblem> problems;
  const auto check = [&problems, image_size](Position address, std::size_t line) {
    if (address < program_start || address >= image_size) {
      problems.push_back({line, InfoFault::outside_program, hex4(address), {}, 0});
    }
  };
  for (const auto& name : info.address_names) {
    check(name.address, name.line);
  }
  for (const auto& comment : info.comments) {
    check(comment.address, comment.line);
  }
  // One counter runs on through both loops, so entries must be checked before overrides, matching
  // the order finish() gave hint_lines.
  std::size_t hint = 0;
  for (const Position entry : info.hints.entries) {
    check(entry, info.hint_lines[hint++]);
  }
  for (const Hints::At& at : info.hints.overrides) {
    check(at.address, info.hint_lines[hint++]);
  }
  add_problems(info, std::move(problems));
}

bool has_fatal_problem(const InfoFile& info) {
  return std::any_of(info.problems.begin(), info.problems.end(),
                     [](const InfoProblem& problem) { return problem.fatal(); });
}

// An entry that does not fit is left out and reported, and the others still apply. Of `info`, only
// the problems change.
Annotations annotations_of(const Analysis& analysis, InfoFile& info) {
  Annotations annotations{Names(analysis), {}};
  std::vector<InfoProblem> problems;
  // Where a line starts at `address`; otherwise the start of the line that
  // holds it, as a problem.
  const auto starts_line = [&](Position address, std::size_t line) {
    // line_holding gives lines.size() when no line holds the address, so the index is tested
    // before use.
    const std::size_t held = line_holding(analysis, address);
    if (held < analysis.lines.size() && analysis.lines[held].start == address) {
      return true;
    }
    problems.push_back({line, InfoFault::inside_instruction, hex4(address),
                        held < analysis.lines.size() ? hex4(analysis.lines[held].start) : "", 0});
    return false;
  };
  // Whether `name` is the automatic name of a place other than `address`;
  // a problem when it is.
  const auto clashes = [&](const std::string& name, std::size_t line,
                           std::optional<Position> address) {
    const auto clash =
        std::find_if(analysis.names.begin(), analysis.names.end(), [&](const Name& automatic) {
          // With no address given, the second comparison is true for every automatic name, so a
          // cell may take none of them. A line may be given its own automatic name, but not
          // another line's.
          return automatic.text == name && automatic.address != address;
        });
    if (clash == analysis.names.end()) {
      return false;
    }
    problems.push_back({line, InfoFault::name_taken, cp437_to_utf8(name), hex4(clash->address), 0});
    return true;
  };
  for (const auto& name : info.address_names) {
    if (!starts_line(name.address, name.line)) {
      continue;
    }
    // A name that is the automatic name of another place would stand for
    // two lines.
    if (clashes(name.name, name.line, name.address)) {
      continue;
    }
    annotations.names.name_line(name.address, name.name);
  }
  for (const auto& name : info.cell_names) {
    // ... and the automatic name of a line, for a line and a cell.
    if (!clashes(name.name, name.line, std::nullopt)) {
      annotations.names.name_cell(name.cell, name.name);
    }
  }
  // In address order, the comments of one line joined in the order of the
  // file.
  std::vector<std::pair<Position, std::size_t>> order;
  // Pairs of address and place in the file: sorting them orders by address and, within one
  // address, by file order. Comments "a" at 7e, "b" at 50 and "c" at 7e become "b" at 50 and "a;
  // c" at 7e.
  for (std::size_t i = 0; i < info.comments.size(); ++i) {
    if (starts_line(info.comments[i].address, info.comments[i].line)) {
      order.emplace_back(info.comments[i].address, i);
    }
  }
  std::sort(order.begin(), order.end());
  for (const auto& [address, i] : order) {
    const InfoFile::Comment& comment = info.comments[i];
    // Comparing with the last one added is enough, since equal addresses stand next to each other
    // after the sort.
    if (!annotations.comments.empty() && annotations.comments.back().address == address) {
      annotations.comments.back().text += "; " + comment.text;
      annotations.comments.back().utf8 += "; " + comment.utf8;
    } else {
      annotations.comments.push_back({address, comment.text, comment.utf8});
    }
  }
  // The problems were gathered list by list, not line by line, so they are sorted in only now,
  // after the last loop.
  add_problems(info, std::move(problems));
  return annotations;
}

}  // namespace meldor
