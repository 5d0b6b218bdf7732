/*
 * Writes one instruction in the annotated notation by walking a template, copying its plain
 * characters and putting an operand in place of each marker, and keeps the names that may stand
 * for those operands. Names starts with the names of the analysis; name_line and name_cell then
 * replace or add entries. Both lists stay sorted by key, which is what lets the lookups be binary
 * searches. Naming has to come before writing, since the text takes the name held at that moment.
 */
#include "analysis/notation.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

#include "decoder/compiled_table.hpp"

namespace meldor {

namespace {

// A token whose notation differs from its listing text, and its template
// (markers as in the instruction table's rows; %s a switch).
struct Spelling {
  std::uint8_t token = 0;
  std::string_view text;
};

constexpr std::array<Spelling, 4> spellings = {{
    {9, "SLOWMODE %s"},
    {36, "HANDSHAKE %s"},
    {39, "PUSH.1"},
    {85, "PUSH.B %n"},
}};

template <typename Entries, typename Key, typename KeyOf>
auto find_entry(Entries& entries, const Key& key, KeyOf key_of) {
  // Gives the place where `key` is or would have to be inserted, so callers must still compare the
  // key found, and test for the end first.
  return std::lower_bound(
      entries.begin(), entries.end(), key,
      [&key_of](const auto& entry, const Key& wanted) { return key_of(entry) < wanted; });
}

// The entry of `key`, with the name `name` in place of the one it has; made
// in its place if there is none.
template <typename Entries, typename Key, typename KeyOf>
auto& named_entry(Entries& entries, const Key& key, std::string name, KeyOf key_of) {
  const auto found = find_entry(entries, key, key_of);
  if (found != entries.end() && key_of(*found) == key) {
    found->name = std::move(name);
    return *found;
  }
  // Inserting at the place found keeps the order. The reference returned is good only until the
  // next insertion, which may move the entries.
  return *entries.insert(found, {key, std::move(name)});
}

}  // namespace

std::string_view spelled_template(std::uint8_t token, std::string_view row_template) {
  const Spelling* const spelling = std::find_if(
      spellings.begin(), spellings.end(), [token](const Spelling& s) { return s.token == token; });
  return spelling != spellings.end() ? spelling->text : row_template;
}

Names::Names(const Analysis& analysis) {
  // The names are taken over in the order they have, so the analysis must supply them by address.
  // They are marked as not given, which sets them apart from those of name_line.
  lines_.reserve(analysis.names.size());
  std::transform(analysis.names.begin(), analysis.names.end(), std::back_inserter(lines_),
                 [](const Name& name) {
                   return LineName{name.address, name.text, false};
                 });
}

void Names::name_line(Position address, std::string name) {
  LineName& line = named_entry(lines_, address, std::move(name),
                               [](const LineName& entry) { return entry.address; });
  line.given = true;
}

void Names::name_cell(const Cell& cell, std::string name) {
  named_entry(cells_, cell, std::move(name), [](const CellName& entry) { return entry.cell; });
}

std::string_view Names::of_line(Position address) const {
  // An empty view means no name. Otherwise the view leads into the entry, so it should not be kept
  // across a later call that names a line.
  const auto found =
      find_entry(lines_, address, [](const LineName& entry) { return entry.address; });
  return found != lines_.end() && found->address == address ? std::string_view(found->name)
                                                            : std::string_view();
}

std::string_view Names::of_cell(const Cell& cell) const {
  const auto found = find_entry(cells_, cell, [](const CellName& entry) { return entry.cell; });
  return found != cells_.end() && found->cell == cell ? std::string_view(found->name)
                                                      : std::string_view();
}

void append_inline_text_notation(std::string& out, std::span<const std::uint8_t> bytes) {
  bool quoted = false;
  for (const std::uint8_t byte : bytes) {
    // Bytes from 32 up are quoted, those above 127 too; a quote mark itself goes out as 34, as the
    // notation has no escape. 72, 34, 105 gives "H",34,"i",0, and no bytes at all give a bare 0.
    if (byte >= 32 && byte != '"') {
      if (!quoted) {
        out += '"';
        quoted = true;
      }
      out += static_cast<char>(byte);
      continue;
    }
    if (quoted) {
      out += "\",";
      quoted = false;
    }
    append_decimal(out, byte);
    out += ',';
  }
  out += quoted ? "\",0" : "0";
}

void append_notation(std::string& out, const Instruction& instruction, const Names& names,
                     std::vector<OperandSpan>* spans) {
  // The template of its row: its sub-code row's, or for a sub-code without a
  // meaning the token's own.
  const std::string_view text = spelled_template(
      instruction.token, decoding::instruction_table.template_of(*instruction.form));
  const Meaning& meaning = instruction.meaning();
  std::size_t value = 0;
  bool drop_closing_bracket = false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '%' || at + 1 >= text.size()) {
      if (drop_closing_bracket && text[at] == ']') {
        drop_closing_bracket = false;
        continue;
      }
      out += text[at];
      continue;
    }
    const char marker = text[++at];
    if (marker == 't') {
      append_inline_text_notation(out, instruction.text);
      continue;
    }
    // Markers take the values in turn, %t taking none. A third marker or a later one reads the
    // second value again instead of running past it.
    const std::uint16_t operand = instruction.values[std::min<std::size_t>(value++, 1)];
    switch (marker) {
      case 'i':
      case 'v': {
        const Cell cell{meaning.operand_cell.space, static_cast<std::uint8_t>(operand)};
        const std::string_view name = names.of_cell(cell);
        // For %i the template has already written the space and its bracket, such as "BYTE[", so
        // the cell began 5 characters back. A name wipes those out, and the "]" still to come is
        // skipped. Without a name, operand 0 gives BYTE[1], as cells count from 1.
        const std::size_t opening = marker == 'i' ? space_name(cell.space).size() + 1 : 0;
        const std::size_t start = out.size() - opening;
        if (!name.empty()) {
          // The name stands for the whole cell, brackets and all.
          out.erase(start);
          drop_closing_bracket = marker == 'i';
          out += name;
        } else if (marker == 'i') {
          append_decimal(out, operand + 1);
        } else {
          std::array<char, 16> variable{};
          out.append(variable.data(),
                     put_system_variable_name(variable.data(), static_cast<std::uint8_t>(operand)));
        }
        if (spans != nullptr) {
          // The cell as a whole, with its closing bracket.
          const std::size_t closing = marker == 'i' && name.empty() ? 1 : 0;
          spans->push_back({start, out.size() - start + closing, true, 0, cell});
        }
        break;
      }
      case 'n': append_decimal(out, operand); break;
      case 'o': out += operand != 0 ? "ON" : "OFF"; break;
      case 's':
        // Only 0 and 255 read as a switch; another value, such as 1, stays a number, so that it is
        // not lost.
        if (operand == 0 || operand == 255) {
          out += operand != 0 ? "ON" : "OFF";
        } else {
          append_decimal(out, operand);
        }
        break;
      case 'w': append_decimal(out, static_cast<std::int16_t>(operand)); break;
      case 'A':
        if (operand == 0) {
          out += "OFF";
          break;
        }
        [[fallthrough]];
      case 'a': {
        // Machine addresses are not program addresses. One that happens to equal a named line's
        // must not take its name, and it gets no span either.
        const std::string_view name =
            meaning.target != TargetKind::machine ? names.of_line(operand) : std::string_view();
        const std::size_t start = out.size();
        if (name.empty()) {
          append_address(out, operand);
        } else {
          out += name;
        }
        if (spans != nullptr && meaning.target != TargetKind::machine) {
          spans->push_back({start, out.size() - start, false, operand, {}});
        }
        break;
      }
      default: break;
    }
  }
}

}  // namespace meldor
