#include "analysis/analysis.hpp"
#include "platform/program_size.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

namespace meldor {

namespace {

// What the analysis knows of each byte, as bits.
enum Mark : std::uint16_t {
  code_start = 1U << 0U,   // the token byte of an instruction that runs
  code_inside = 1U << 1U,  // an operand byte of one
  in_table = 1U << 2U,     // a byte of a table
  refused = 1U << 3U,      // a start whose instruction would overlap code
  barrier = 1U << 4U,      // a table given as such: code stops before it
  table_start = 1U << 5U,
  byte_table = 1U << 6U,      // the table that starts here holds bytes
  unreached_lead = 1U << 7U,  // an unreached line leads here
  // How code that runs leads here.
  jumped_to = 1U << 8U,  // a jump, branch or loop
  called = 1U << 9U,     // GOSUB
  interrupt_routine = 1U << 10U,
  table_read = 1U << 11U,     // LOOKTAB or LOOKTABBYTE
  address_table = 1U << 12U,  // the table that starts here holds program addresses

  taken = code_start | code_inside | in_table,
  led_by_code = jumped_to | called | interrupt_routine | table_read,
};

bool is_flow_target(TargetKind kind) {
  return kind == TargetKind::jump || kind == TargetKind::branch || kind == TargetKind::call ||
         kind == TargetKind::loop || kind == TargetKind::interrupt;
}

std::uint16_t lead_of(TargetKind kind) {
  switch (kind) {
    case TargetKind::call: return called;
    case TargetKind::interrupt: return interrupt_routine;
    case TargetKind::word_table:
    case TargetKind::byte_table: return table_read;
    default: return jumped_to;
  }
}

// The per-byte state of one analysis.
class Tracer {
 public:
  Tracer(ImageView image, const Hints& hints)
      : image_(image), size_(image.size()), marks_(size_, 0) {
    for (const Hints::At& at : hints.overrides) {
      if (!inside(at.address)) {
        continue;
      }
      if (at.what == Override::code) {
        code_override_.push_back(at.address);
        pending_.push_back(at.address);
      } else {
        set(at.address, barrier | table_start);
        change(at.address, byte_table, at.what == Override::byte_table);
        change(at.address, address_table, at.what == Override::address_table);
      }
    }
    std::copy_if(hints.entries.begin(), hints.entries.end(), std::back_inserter(pending_),
                 [this](Position entry) { return inside(entry); });
    if (inside(program_start)) {
      pending_.push_back(program_start);
    }
  }

  Analysis run() {
    trace();
    place_tables();
    if (follow_address_tables()) {
      // The code found there wins over the tables that a LOOKTAB reads:
      // they are placed anew around it.
      std::transform(marks_.begin(), marks_.end(), marks_.begin(), [](std::uint16_t mark) {
        return static_cast<std::uint16_t>(mark & ~in_table);
      });
      trace();
      place_tables();
    }
    Analysis analysis;
    make_lines(analysis.lines);
    fold_nop_runs(analysis.lines);
    link_sources(analysis);
    make_names(analysis);
    collect_references(analysis);
    return analysis;
  }

 private:
  [[nodiscard]] bool inside(Position address) const {
    return address >= program_start && address < size_;
  }
  [[nodiscard]] bool has(Position pos, std::uint16_t bits) const {
    return (marks_[pos] & bits) != 0;
  }
  void set(Position pos, std::uint16_t bits) {
    marks_[pos] = static_cast<std::uint16_t>(marks_[pos] | bits);
  }
  void change(Position pos, std::uint16_t bits, bool on) {
    marks_[pos] = static_cast<std::uint16_t>(on ? marks_[pos] | bits : marks_[pos] & ~bits);
  }
  [[nodiscard]] bool is_free(Position pos) const { return !has(pos, taken); }

  // Follows the code from every pending address until it stops, runs into
  // code already found, or would overlap it.
  void trace() {
    while (!pending_.empty()) {
      Position pos = pending_.back();
      pending_.pop_back();
      while (pos < size_ && !has(pos, taken | refused | barrier)) {
        const Instruction instruction = decode_instruction(image_, pos);
        const Position end = std::min(instruction.end, size_);
        if (!claim(pos, end)) {
          set(pos, refused);
          break;
        }
        follow_target(instruction);
        if (!instruction.meaning().goes_on) {
          break;
        }
        pos = instruction.end;
      }
    }
  }

  // Takes the bytes of an instruction as code, when none of them belongs to
  // other code or a table given as such.
  bool claim(Position start, Position end) {
    for (Position pos = start + 1; pos < end; ++pos) {
      if (has(pos, taken | barrier)) {
        return false;
      }
    }
    set(start, code_start);
    for (Position pos = start + 1; pos < end; ++pos) {
      set(pos, code_inside);
    }
    return true;
  }

  void follow_target(const Instruction& instruction) {
    if (!has_program_target(instruction)) {
      return;
    }
    const TargetKind kind = instruction.meaning().target;
    const Position target = instruction.address();
    if (!inside(target)) {
      return;
    }
    set(target, lead_of(kind));
    if (kind != TargetKind::word_table && kind != TargetKind::byte_table) {
      pending_.push_back(target);
    } else if (!has(target, table_start)) {
      set(target, table_start);
      change(target, byte_table, kind == TargetKind::byte_table);
    } else if (!has(target, barrier) && kind == TargetKind::word_table) {
      change(target, byte_table, false);  // read as words by one line at least
    }
  }

  // A table runs from its start to the next code, the next table or the end
  // of the image; a table of words holds whole words only. Code wins over a
  // table that a line reads from code, unless the table was given as such.
  void place_tables() {
    for (const Position address : code_override_) {
      if (!has(address, barrier)) {
        change(address, table_start, false);
      }
    }
    Position pos = program_start;
    while (pos < size_) {
      if (!has(pos, table_start) || !is_free(pos)) {
        ++pos;
        continue;
      }
      const Position start = pos;
      Position end = start + 1;
      while (end < size_ && is_free(end) && !has(end, table_start)) {
        ++end;
      }
      if (!has(start, byte_table)) {
        if (end - start >= 2) {
          end = start + ((end - start) & ~Position{1});
        } else {
          set(start, byte_table);  // room for no whole word
        }
      }
      for (Position at = start; at < end; ++at) {
        set(at, in_table);
      }
      pos = end;
    }
  }

  // The program addresses in the tables of addresses, as they are placed:
  // each leads there, and is traced as code, the first of a table first.
  // False when none is.
  bool follow_address_tables() {
    std::vector<Position> targets;
    for (Position start = program_start; start < size_; ++start) {
      if (!has(start, address_table) || !has(start, in_table)) {
        continue;
      }
      for (Position at = start; at + 1 < size_ && has(at, in_table) && has(at + 1, in_table) &&
                                (at == start || !has(at, table_start));
           at += 2) {
        const Position target = Position{image_[at]} << 8U | image_[at + 1];
        if (inside(target)) {
          set(target, jumped_to);
          targets.push_back(target);
        }
      }
    }
    pending_.insert(pending_.end(), targets.rbegin(), targets.rend());
    return !targets.empty();
  }

  [[nodiscard]] Position next_taken(Position pos) const {
    while (pos < size_ && is_free(pos)) {
      ++pos;
    }
    return pos;
  }

  void make_lines(std::vector<Line>& lines) {
    // The bytes that nothing runs are decoded twice: first to learn where
    // their own jumps lead, so that a line starts there; then into lines.
    for (Position pos = program_start; pos < size_;) {
      if (!is_free(pos)) {
        ++pos;
        continue;
      }
      const Position end = next_taken(pos);
      mark_unreached_targets(pos, end);
      pos = end;
    }
    Position pos = program_start;
    while (pos < size_) {
      if (has(pos, code_start)) {
        pos = add_code_line(lines, pos);
      } else if (has(pos, in_table)) {
        pos = add_table_lines(lines, pos);
      } else {
        pos = add_unreached_lines(lines, pos, next_taken(pos));
      }
    }
  }

  Position add_code_line(std::vector<Line>& lines, Position start) const {
    const Instruction instruction = decode_instruction(image_, start);
    Line line;
    line.start = start;
    line.end = std::min(instruction.end, size_);
    line.kind = LineKind::code;
    line.cut_off = instruction.end > size_;
    lines.push_back(line);
    return line.end;
  }

  // The values of a table, a few to a line.
  Position add_table_lines(std::vector<Line>& lines, Position start) const {
    constexpr Position values_per_line = 8;
    const TableKind kind = has(start, byte_table)      ? TableKind::bytes
                           : has(start, address_table) ? TableKind::addresses
                                                       : TableKind::words;
    const Position step = values_per_line * (kind == TableKind::bytes ? 1 : 2);
    Position end = start + 1;
    while (end < size_ && has(end, in_table) && !has(end, table_start)) {
      ++end;
    }
    for (Position pos = start; pos < end; pos += step) {
      Line line;
      line.start = pos;
      line.end = std::min(pos + step, end);
      line.kind = LineKind::table;
      line.table = kind;
      lines.push_back(line);
    }
    return end;
  }

  void mark_unreached_targets(Position start, Position end) {
    const ImageView gap = image_.first(end);
    for (Position pos = start; pos < end;) {
      const Instruction instruction = decode_instruction(gap, pos);
      if (has_program_target(instruction) && is_flow_target(instruction.meaning().target) &&
          inside(instruction.address()) && is_free(instruction.address())) {
        set(instruction.address(), unreached_lead);
      }
      pos = instruction.end;
    }
  }

  // The bytes from `start` to `end` that nothing runs, decoded one after
  // another as the listing does; an instruction that would run past `end`,
  // or past a place that one of them jumps to, is cut off there.
  Position add_unreached_lines(std::vector<Line>& lines, Position start, Position end) const {
    const ImageView gap = image_.first(end);
    Position pos = start;
    while (pos < end) {
      const Instruction instruction = decode_instruction(gap, pos);
      Position line_end = std::min(instruction.end, end);
      for (Position inner = pos + 1; inner < line_end; ++inner) {
        if (has(inner, unreached_lead)) {
          line_end = inner;
          break;
        }
      }
      Line line;
      line.start = pos;
      line.end = line_end;
      line.kind = LineKind::unreached;
      line.cut_off = instruction.end > line_end;
      lines.push_back(line);
      pos = line_end;
    }
    return end;
  }

  [[nodiscard]] bool is_lone_nop(const Line& line) const {
    return line.kind != LineKind::table && line.size() == 1 && !line.cut_off &&
           image_[line.start] == 0;
  }

  // A run of NOPs of one kind that nothing leads into, but at its first,
  // becomes one line.
  void fold_nop_runs(std::vector<Line>& lines) const {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < lines.size();) {
      std::size_t after = i + 1;
      if (is_lone_nop(lines[i])) {
        while (after < lines.size() && is_lone_nop(lines[after]) &&
               lines[after].kind == lines[i].kind &&
               !has(lines[after].start, led_by_code | unreached_lead)) {
          ++after;
        }
      }
      Line line = lines[i];
      if (after - i >= least_folded_nops) {
        line.end = lines[after - 1].end;
        line.folded = true;
      } else {
        after = i + 1;
      }
      lines[kept++] = line;
      i = after;
    }
    lines.resize(kept);
  }

  // For each line, the code lines whose targets it holds, in address order:
  // counted first, then placed.
  void link_sources(Analysis& analysis) const {
    std::vector<Line>& lines = analysis.lines;
    constexpr auto none = static_cast<std::uint32_t>(-1);
    std::vector<std::uint32_t> target_of(lines.size(), none);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].kind != LineKind::code || lines[i].folded) {
        continue;
      }
      const Instruction instruction = instruction_of(image_, lines[i]);
      if (has_program_target(instruction)) {
        const std::size_t target = line_holding(analysis, instruction.address());
        if (target < lines.size()) {
          target_of[i] = static_cast<std::uint32_t>(target);
          ++lines[target].source_count;
        }
      }
    }
    std::uint32_t first = 0;
    for (Line& line : lines) {
      line.first_source = first;
      first += line.source_count;
      line.source_count = 0;
    }
    analysis.sources.resize(first);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (target_of[i] != none) {
        Line& target = lines[target_of[i]];
        analysis.sources[target.first_source + target.source_count++] = lines[i].start;
      }
    }
  }

  // Every line that code leads to from its start gets a name of the kind of
  // its strongest lead; so does one that only an unreached line jumps to,
  // so that the jump names it too.
  void make_names(Analysis& analysis) const {
    for (const Line& line : analysis.lines) {
      if (!has(line.start, led_by_code | unreached_lead)) {
        continue;
      }
      NameKind kind = NameKind::label;
      std::string_view prefix = "L";
      if (has(line.start, interrupt_routine)) {
        kind = NameKind::interrupt;
        prefix = "INT_";
      } else if (has(line.start, called)) {
        kind = NameKind::subroutine;
        prefix = "SUB_";
      } else if (line.kind == LineKind::table) {
        kind = NameKind::table;
        prefix = "TAB_";
      }
      std::string text(prefix);
      append_address(text, static_cast<std::uint16_t>(line.start));
      analysis.names.push_back({line.start, kind, std::move(text)});
    }
  }

  // The uses of cells, gathered line by line and then ordered by cell, each
  // cell's in line order.
  void collect_references(Analysis& analysis) const {
    std::vector<Reference> uses;
    const auto add = [&uses](const Cell& cell, Position line, Access access) {
      if (reads(access)) {
        uses.push_back({cell, line, Access::read});
      }
      if (writes(access)) {
        uses.push_back({cell, line, Access::write});
      }
    };
    for (const Line& line : analysis.lines) {
      if (line.kind != LineKind::code || line.folded) {
        continue;
      }
      const Instruction instruction = instruction_of(image_, line);
      const Meaning& meaning = instruction.meaning();
      if (instruction.has_operand_cell()) {
        add({meaning.operand_cell.space, instruction.operand_cell()}, line.start,
            meaning.operand_cell.access);
      }
      if (meaning.fixed_cell.space != Space::none) {
        add({meaning.fixed_cell.space, meaning.fixed_cell.index}, line.start,
            meaning.fixed_cell.access);
      }
    }
    const auto key = [](const Cell& cell) {
      return static_cast<std::size_t>(cell.space) * 256 + cell.index;
    };
    constexpr std::size_t keys = (static_cast<std::size_t>(Space::system_variable) + 1) * 256;
    std::vector<std::uint32_t> first(keys + 1, 0);
    for (const Reference& use : uses) {
      ++first[key(use.cell) + 1];
    }
    for (std::size_t k = 0; k < keys; ++k) {
      first[k + 1] += first[k];
    }
    analysis.references.resize(uses.size());
    for (const Reference& use : uses) {
      analysis.references[first[key(use.cell)]++] = use;
    }
  }

  ImageView image_;
  Position size_;
  std::vector<std::uint16_t> marks_;  // Mark bits, for each byte of the image
  std::vector<Position> pending_;
  std::vector<Position> code_override_;
};

}  // namespace

bool has_program_target(const Instruction& instruction) {
  if (!instruction.has_address()) {
    return false;
  }
  const TargetKind kind = instruction.meaning().target;
  return kind != TargetKind::machine && kind != TargetKind::none &&
         !(kind == TargetKind::interrupt && instruction.address() == 0);
}

Instruction instruction_of(ImageView image, const Line& line) {
  return decode_instruction(image.first(line.end), line.start);
}

Analysis analyse_program(ImageView image, const Hints& hints) { return Tracer(image, hints).run(); }

std::size_t line_holding(const Analysis& analysis, Position address) {
  const auto after =
      std::upper_bound(analysis.lines.begin(), analysis.lines.end(), address,
                       [](Position wanted, const Line& line) { return wanted < line.start; });
  if (after == analysis.lines.begin()) {
    return analysis.lines.size();
  }
  const auto holder = after - 1;
  return address < holder->end ? static_cast<std::size_t>(holder - analysis.lines.begin())
                               : analysis.lines.size();
}

const Name* name_at(const Analysis& analysis, Position address) {
  const auto found =
      std::lower_bound(analysis.names.begin(), analysis.names.end(), address,
                       [](const Name& name, Position wanted) { return name.address < wanted; });
  return found != analysis.names.end() && found->address == address ? &*found : nullptr;
}

std::string cell_text(const Cell& cell) {
  std::array<char, 32> buffer{};
  char* end = buffer.data();
  if (cell.space == Space::system_variable) {
    end = put_system_variable_name(end, cell.index);
  } else {
    end = put_text(end, space_name(cell.space));
    end = put_text(end, "[");
    end = put_decimal(end, cell.index + 1);
    end = put_text(end, "]");
  }
  return {buffer.data(), end};
}

}  // namespace meldor
