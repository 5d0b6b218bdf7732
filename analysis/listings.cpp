/*
 * Turns an analysis of a program image into two texts, an annotated listing for reading and a JSON
 * document. Both walk the lines in order, cut each line's bytes out of the image and take names
 * and comments from the annotations; append_annotated_text writes the line text they share, and
 * for the JSON it also notes where operands stand in that text. The helpers append to one string,
 * so the order of calls is the order of the output. Nothing here sorts: comments must come in
 * address order, and references to the same cell must stand side by side.
 */
#include "analysis/listings.hpp"

#include <algorithm>
#include <array>
#include <span>

#include "decoder/decode_token.hpp"
#include "platform/cp437.hpp"

namespace meldor {

namespace {

constexpr std::string_view line_end = "\r\n";

std::span<const std::uint8_t> bytes_of(ImageView image, const Line& line) {
  return image.subspan(line.start, line.size());
}

// The listing's text of the instruction of a code or unreached line, as the
// plain listing writes it.
std::string listing_text(ImageView image, const Line& line) {
  if (line.kind == LineKind::table) {
    return {};
  }
  return instruction_text(instruction_of(image, line));
}

// The 18 characters in front of a line's text: its address, ": ", and four
// slots of two hex digits and a blank; ".." in the last slot when the line
// has more than four bytes.
void append_frame(std::string& out, ImageView image, const Line& line) {
  // The frame is 18 characters wide only while the address takes four digits: 4 + 2 + 4 * 3. The
  // texts of the lines stand in one column because of it.
  append_address(out, static_cast<std::uint16_t>(line.start));
  out += ": ";
  const std::span<const std::uint8_t> bytes = bytes_of(image, line);
  for (std::size_t slot = 0; slot < 4; ++slot) {
    // Four bytes fill the four slots. With five, the first three are shown and the last slot
    // becomes "..", which stands for the fourth and fifth together.
    if (slot == 3 && bytes.size() > 4) {
      out += "..";
    } else if (slot < bytes.size()) {
      std::array<char, 2> digits{};
      put_hex_byte(digits.data(), bytes[slot]);
      out.append(digits.data(), digits.size());
    } else {
      out += "  ";
    }
    out += ' ';
  }
}

std::uint16_t word_at(std::span<const std::uint8_t> bytes, std::size_t at) {
  // The caller makes sure that at + 1 is inside the bytes. FF FE gives 0xFFFE, which table_values
  // then turns into -2.
  return static_cast<std::uint16_t>(bytes[at] << 8U | bytes[at + 1]);
}

std::string_view table_kind_name(TableKind kind) {
  switch (kind) {
    case TableKind::words: return "words";
    case TableKind::bytes: return "bytes";
    case TableKind::addresses: return "addresses";
  }
  return "";
}

// The values of a table line: signed 16-bit words, high byte first, or
// bytes.
std::vector<std::int32_t> table_values(ImageView image, const Line& line) {
  const std::span<const std::uint8_t> bytes = bytes_of(image, line);
  std::vector<std::int32_t> values;
  // Address tables are read as words too, so an address from 0x8000 up comes out negative. The
  // loop stops before a lone last byte, so a line of five bytes gives two values.
  if (line.table != TableKind::bytes) {
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
      values.push_back(static_cast<std::int16_t>(word_at(bytes, at)));
    }
  } else {
    values.assign(bytes.begin(), bytes.end());
  }
  return values;
}

// Takes lists of bytes, 32-bit values or positions alike; widening each element to 64 bits makes a
// byte print as a number, never as a character.
template <typename Values>
void append_list(std::string& out, const Values& values) {
  bool first = true;
  for (const auto value : values) {
    if (!first) {
      out += ',';
    }
    first = false;
    append_decimal(out, static_cast<std::int64_t>(value));
  }
}

const LineComment* comment_at(const Annotations& annotations, Position address) {
  // A binary search, hence the need for address order. If two comments had the same address, the
  // first would be taken. The pointer leads into the annotations and lasts no longer than they do
  // unchanged.
  const auto found = std::lower_bound(
      annotations.comments.begin(), annotations.comments.end(), address,
      [](const LineComment& comment, Position wanted) { return comment.address < wanted; });
  return found != annotations.comments.end() && found->address == address ? &*found : nullptr;
}

// The values of a table of addresses: the name of the line at each, where
// one starts there and has a name, otherwise the value.
void append_addresses_as_names(std::string& out, const std::vector<std::int32_t>& values,
                               const Names& names) {
  bool first = true;
  for (const std::int32_t value : values) {
    out += first ? "" : ",";
    first = false;
    // The cast undoes the sign that table_values gave: -32768 becomes 0x8000 again, the key under
    // which a name is kept. Without a name the signed value is written, as in a table of words.
    const std::string_view name = names.of_line(static_cast<std::uint16_t>(value));
    if (name.empty()) {
      append_decimal(out, value);
    } else {
      out += name;
    }
  }
}

// The text of a line in the annotated listing, without remarks; with
// `spans`, where the operands of its instruction stand in it.
void append_annotated_text(std::string& out, ImageView image, const Line& line, const Names& names,
                           std::vector<OperandSpan>* spans = nullptr) {
  // The kinds are told apart before anything is decoded, because tables, folded runs and cut-off
  // bytes are written from their bytes or their size alone. Only the last branch fills `spans`;
  // after the others it stays as it was.
  if (line.kind == LineKind::table) {
    out += line.table == TableKind::bytes ? byte_table_word : word_table_word;
    out += ' ';
    if (line.table == TableKind::addresses) {
      append_addresses_as_names(out, table_values(image, line), names);
    } else {
      append_list(out, table_values(image, line));
    }
  } else if (line.folded) {
    out += nop_run_words;
    out += ' ';
    append_decimal(out, static_cast<std::int64_t>(line.size()));
  } else if (line.cut_off) {
    out += bytes_word;
    out += ' ';
    append_list(out, bytes_of(image, line));
  } else {
    append_notation(out, instruction_of(image, line), names, spans);
  }
}

// Whether the values of a table line read as a text: bytes, three in four
// of them printable ASCII.
bool reads_as_text(const std::vector<std::int32_t>& values) {
  // The range test lets a table of words through as well, if its values all fit in a byte. For 72,
  // 105, 33, 0 three of four are printable, and 3 * 4 >= 4 * 3 just passes. An empty line is no
  // text, so the caller has at least one value to write.
  std::size_t printable = 0;
  for (const std::int32_t value : values) {
    if (value < 0 || value > 255) {
      return false;
    }
    printable += value >= 32 && value < 127 ? 1 : 0;
  }
  return !values.empty() && printable * 4 >= values.size() * 3;
}

// The remarks of a line: what the analysis says of it, then the user's.
void append_remarks(std::string& out, ImageView image, const Line& line,
                    const Annotations& annotations) {
  std::string remarks;
  if (line.kind == LineKind::table) {
    const std::vector<std::int32_t> values = table_values(image, line);
    if (reads_as_text(values)) {
      // Each value is known to lie between 0 and 255 here, so narrowing to bytes loses nothing.
      std::vector<std::uint8_t> bytes(values.begin(), values.end());
      remarks += "text: ";
      // As an inline text, which ends with its zero byte.
      std::string text;
      append_inline_text_notation(text, bytes);
      // Takes off the closing zero that the notation adds but the table does not hold. 72, 105
      // gives "Hi",0 and loses two characters, leaving "Hi" with its quotes; 72, 105, 13 gives
      // "Hi",13,0 and loses only the 0, after which the comma left at the end goes as well.
      remarks += text.substr(0, text.size() - (text.ends_with(R"(",0)") ? 2 : 1));
      if (remarks.back() == ',') {
        remarks.pop_back();
      }
    }
  }
  // No separator is needed yet: only a table line can have put something into `remarks`, and a
  // table line is not an unreached one. The parts that follow can meet an earlier one and so test
  // for it.
  if (line.kind == LineKind::unreached) {
    remarks += "unreached";
  }
  if (line.cut_off) {
    remarks += remarks.empty() ? "" : "; ";
    remarks += "cut off: ";
    remarks += listing_text(image, line);
  }
  if (const LineComment* comment = comment_at(annotations, line.start)) {
    remarks += remarks.empty() ? "" : "; ";
    remarks += comment->text;
  }
  if (!remarks.empty()) {
    out += " ; ";
    out += remarks;
  }
}

bool ends_routine(ImageView image, const Line& line) {
  // Folded runs and cut-off bytes do not count as a whole instruction that could end a routine.
  // Unreached lines do count, so an empty line follows an unreached RETURN too.
  return line.kind != LineKind::table && !line.folded && !line.cut_off &&
         instruction_of(image, line).ends_routine();
}

// The cross-reference, as remark lines.

void append_padded(std::string& out, std::string_view text, std::size_t width) {
  out += text;
  // At least one blank always follows, so a long name does not run into the next column. With a
  // width of 20, a text of 7 characters gets 13 blanks and one of 25 gets 1; the test also keeps
  // the unsigned subtraction from wrapping.
  out.append(width > text.size() ? width - text.size() : 1, ' ');
}

void append_addresses(std::string& out, std::span<const Position> addresses) {
  bool first = true;
  for (const Position address : addresses) {
    out += first ? "" : ", ";
    first = false;
    append_address(out, static_cast<std::uint16_t>(address));
  }
}

std::span<const Position> sources_of(const Analysis& analysis, const Line& line) {
  // The lines share one array of sources, each owning the stretch given by its first index and
  // count. The span points into the analysis and copies nothing.
  return std::span<const Position>(analysis.sources).subspan(line.first_source, line.source_count);
}

void append_routines(std::string& out, const Analysis& analysis, const Names& names, NameKind kind,
                     std::string_view heading, std::string_view how) {
  // The heading waits for the first name of this kind, so a kind without names leaves `out`
  // untouched. append_cross_reference relies on that to see whether there is anything to write.
  bool any = false;
  for (const Name& name : analysis.names) {
    if (name.kind != kind) {
      continue;
    }
    if (!any) {
      out += "; ";
      out += heading;
      out += line_end;
      any = true;
    }
    const Line& line = analysis.lines[line_holding(analysis, name.address)];
    out += ";   ";
    // The text comes from `names`, not from the analysis, so that a name of the user's replaces
    // the automatic one here too.
    append_padded(out, names.of_line(name.address), 20);
    if (kind == NameKind::table) {
      out += table_kind_name(line.table);
      out += ", ";
    }
    out += how;
    append_addresses(out, sources_of(analysis, line));
    out += line_end;
  }
}

enum class CellGroup { memory, ports, system_variables };

CellGroup group_of(Space space) {
  switch (space) {
    case Space::bit_memory:
    case Space::byte_memory:
    case Space::word_memory: return CellGroup::memory;
    case Space::system_variable: return CellGroup::system_variables;
    // Whatever is neither memory nor a system variable is listed as a port, and so would be a
    // space added later without a case of its own.
    default: return CellGroup::ports;
  }
}

void append_cells(std::string& out, const Analysis& analysis, const Names& names, CellGroup group,
                  std::string_view heading) {
  bool any = false;
  const std::vector<Reference>& references = analysis.references;
  // Each round takes one run of references to the same cell and makes one row of it. If references
  // to a cell were not adjacent, the cell would get several rows.
  for (std::size_t first = 0; first < references.size();) {
    const Cell cell = references[first].cell;
    std::size_t last = first;
    std::vector<Position> reading;
    std::vector<Position> writing;
    for (; last < references.size() && references[last].cell == cell; ++last) {
      (references[last].access == Access::read ? reading : writing)
          .push_back(references[last].line);
    }
    // Must come before the `continue` below: a cell of another group would otherwise be looked at
    // again without end.
    first = last;
    if (group_of(cell.space) != group) {
      continue;
    }
    if (!any) {
      out += "; ";
      out += heading;
      out += line_end;
      any = true;
    }
    std::string label = cell_text(cell);
    if (const std::string_view name = names.of_cell(cell); !name.empty()) {
      // Built from the back: "BYTE[1]" becomes " (BYTE[1]", then "Zaehler (BYTE[1]", and at last
      // "Zaehler (BYTE[1])".
      label.insert(0, " (").insert(0, name).append(")");
    }
    out += ";   ";
    append_padded(out, label, 20);
    if (!reading.empty()) {
      out += "read at ";
      append_addresses(out, reading);
    }
    if (!writing.empty()) {
      out += reading.empty() ? "" : "; ";
      out += "written at ";
      append_addresses(out, writing);
    }
    out += line_end;
  }
}

void append_cross_reference(std::string& out, const Analysis& analysis, const Names& names) {
  // Collected apart, so that the title and the empty line before it appear only if at least one
  // section has rows.
  std::string body;
  append_routines(body, analysis, names, NameKind::subroutine, "Subroutines", "called at ");
  append_routines(body, analysis, names, NameKind::interrupt, "Interrupt routines", "named at ");
  append_routines(body, analysis, names, NameKind::table, "Tables", "read at ");
  append_cells(body, analysis, names, CellGroup::memory, "Memory cells");
  append_cells(body, analysis, names, CellGroup::ports, "Ports");
  append_cells(body, analysis, names, CellGroup::system_variables, "System variables");
  if (body.empty()) {
    return;
  }
  out += line_end;
  out += "; Cross-reference";
  out += line_end;
  out += body;
}

// JSON.

// A UTF-8 text as a JSON string.
void append_json_utf8(std::string& out, std::string_view utf8) {
  out += '"';
  for (const char c : utf8) {
    // Where char is signed, the bytes of a multi-byte UTF-8 character would be negative and pass
    // the test for control characters. As unsigned values they are 0x80 or more and are copied as
    // they are.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      std::array<char, 2> digits{};
      put_hex_byte(digits.data(), byte);
      out += "\\u00";
      out.append(digits.data(), digits.size());
    } else {
      out += c;
    }
  }
  out += '"';
}

// A code page 437 text as a JSON string.
void append_json_string(std::string& out, std::string_view cp437) {
  append_json_utf8(out, cp437_to_utf8(cp437));
}

std::string_view kind_name(LineKind kind) {
  switch (kind) {
    case LineKind::code: return "code";
    case LineKind::table: return "table";
    case LineKind::unreached: return "unreached";
  }
  return "";
}

std::string_view name_kind_name(NameKind kind) {
  switch (kind) {
    case NameKind::label: return "label";
    case NameKind::subroutine: return "subroutine";
    case NameKind::interrupt: return "interrupt";
    case NameKind::table: return "table";
  }
  return "";
}

void append_json_line(std::string& out, ImageView image, const Analysis& analysis, const Line& line,
                      const Annotations& annotations) {
  out += R"({"address":)";
  append_decimal(out, static_cast<std::int64_t>(line.start));
  out += R"(,"bytes":[)";
  append_list(out, bytes_of(image, line));
  out += R"(],"kind":")";
  out += kind_name(line.kind);
  out += '"';
  if (line.kind == LineKind::table) {
    out += R"(,"table":")";
    out += table_kind_name(line.table);
    out += R"(","values":[)";
    append_list(out, table_values(image, line));
    out += ']';
  } else {
    out += R"(,"text":)";
    append_json_string(out, listing_text(image, line));
    if (line.folded) {
      out += R"(,"repeat":)";
      append_decimal(out, static_cast<std::int64_t>(line.size()));
    }
    if (line.cut_off) {
      out += R"(,"cut_off":true)";
    }
  }
  out += R"(,"annotated":)";
  std::string annotated;
  std::vector<OperandSpan> spans;
  // A table line asks for no spans, so the "operands" member is left out for it, as it is for
  // folded and cut-off lines and for instructions without a marked operand.
  append_annotated_text(annotated, image, line, annotations.names,
                        line.kind == LineKind::table ? nullptr : &spans);
  append_json_string(out, annotated);
  if (!spans.empty()) {
    out += R"(,"operands":[)";
    for (const OperandSpan& span : spans) {
      // The first span is told by its address, which works only because the loop takes references;
      // with copies each span would get a comma in front.
      out += &span == spans.data() ? R"({"at":)" : R"(,{"at":)";
      // Start and length count bytes of the code page 437 text. That has one byte a character, so
      // in the JSON string they count characters, not UTF-8 bytes.
      append_decimal(out, static_cast<std::int64_t>(span.start));
      out += R"(,"length":)";
      append_decimal(out, static_cast<std::int64_t>(span.length));
      if (span.names_cell) {
        out += R"(,"cell":)";
        append_json_string(out, cell_text(span.cell));
      } else {
        out += R"(,"address":)";
        append_decimal(out, static_cast<std::int64_t>(span.address));
      }
      out += '}';
    }
    out += ']';
  }
  // Code lines always have "targets", an empty list when the instruction leads nowhere in the
  // program; the other kinds lack the member. A folded run is not decoded for it.
  if (line.kind == LineKind::code) {
    out += R"(,"targets":[)";
    if (!line.folded) {
      const Instruction instruction = instruction_of(image, line);
      if (has_program_target(instruction)) {
        append_decimal(out, instruction.address());
      }
    }
    out += ']';
  }
  out += R"(,"from":[)";
  append_list(out, sources_of(analysis, line));
  out += ']';
  if (const LineComment* comment = comment_at(annotations, line.start)) {
    out += R"(,"comment":)";
    // The user's own UTF-8 is preferred, since it can hold characters that code page 437 lacks.
    // The converted text serves when there is none.
    if (comment->utf8.empty()) {
      append_json_string(out, comment->text);
    } else {
      append_json_utf8(out, comment->utf8);
    }
  }
  out += '}';
}

}  // namespace

std::string annotated_listing(ImageView image, const Analysis& analysis,
                              const Annotations& annotations) {
  std::string out;
  // A rough guess at the length that saves reallocations; a longer listing still grows as needed.
  out.reserve(analysis.lines.size() * 40);
  // The cells with names of their own, first: what each name stands for.
  for (const Names::CellName& name : annotations.names.cells()) {
    out += name.name;
    out += " = ";
    out += cell_text(name.cell);
    out += line_end;
  }
  if (!annotations.names.cells().empty()) {
    out += line_end;
  }
  for (const Line& line : analysis.lines) {
    if (const std::string_view name = annotations.names.of_line(line.start); !name.empty()) {
      out += name;
      out += ':';
      out += line_end;
    }
    append_frame(out, image, line);
    append_annotated_text(out, image, line, annotations.names);
    append_remarks(out, image, line, annotations);
    out += line_end;
    if (ends_routine(image, line)) {
      out += line_end;
    }
  }
  append_cross_reference(out, analysis, annotations.names);
  return out;
}

std::string json_listing(ImageView image, const Analysis& analysis,
                         const Annotations& annotations) {
  std::string out = R"({"lines":[)";
  bool first = true;
  for (const Line& line : analysis.lines) {
    out += first ? "\n" : ",\n";
    first = false;
    append_json_line(out, image, analysis, line, annotations);
  }
  out += "\n],\"names\":[";
  // `first` runs on through the line names and the cell names, which share one array, so the comma
  // between the two groups comes out right even if one is empty.
  first = true;
  for (const Names::LineName& name : annotations.names.lines()) {
    out += first ? "\n" : ",\n";
    first = false;
    out += R"({"address":)";
    append_decimal(out, static_cast<std::int64_t>(name.address));
    out += R"(,"name":)";
    append_json_string(out, name.name);
    out += R"(,"kind":")";
    const Name* found = name_at(analysis, name.address);
    // The null test comes first, so `found` is read only when the analysis has a name there. A
    // name is "user" if it was given, even where it replaced an automatic one.
    out += name.given || found == nullptr ? "user" : name_kind_name(found->kind);
    out += R"("})";
  }
  for (const Names::CellName& name : annotations.names.cells()) {
    out += first ? "\n" : ",\n";
    first = false;
    out += R"({"cell":)";
    append_json_string(out, cell_text(name.cell));
    out += R"(,"name":)";
    append_json_string(out, name.name);
    out += R"(,"kind":"user"})";
  }
  out += "\n],\"references\":{";
  first = true;
  const std::vector<Reference>& references = analysis.references;
  // The outer loop has no step of its own: the inner one moves `at` past the run of the same cell.
  // Each run makes one key, so a cell split over two runs would appear as a key twice.
  for (std::size_t at = 0; at < references.size();) {
    const Cell cell = references[at].cell;
    out += first ? "\n" : ",\n";
    first = false;
    append_json_string(out, cell_text(cell));
    out += ":[";
    for (bool first_use = true; at < references.size() && references[at].cell == cell; ++at) {
      out += first_use ? "" : ",";
      first_use = false;
      out += R"({"address":)";
      append_decimal(out, static_cast<std::int64_t>(references[at].line));
      out +=
          references[at].access == Access::read ? R"(,"access":"read"})" : R"(,"access":"write"})";
    }
    out += ']';
  }
  out += "\n}}\n";
  return out;
}

}  // namespace meldor
