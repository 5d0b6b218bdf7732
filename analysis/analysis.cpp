#include "analysis/analysis.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace meldor {

namespace {

constexpr Position first_address = 4;

// What the trace knows of each byte.
enum class Role : std::uint8_t {
  free,
  code_start,   // the token byte of an instruction that runs
  code_inside,  // an operand byte of one
  table,
};

// How lines lead to an address, as bits.
enum Lead : std::uint8_t {
  jumped_to = 1,  // a jump, branch or loop
  called = 2,     // GOSUB
  interrupt_routine = 4,
  table_read = 8,  // LOOKTAB or LOOKTABBYTE
};

bool is_flow_target(TargetKind kind) {
  return kind == TargetKind::jump || kind == TargetKind::branch || kind == TargetKind::call ||
         kind == TargetKind::loop;
}

Lead lead_of(TargetKind kind) {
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
      : image_(image),
        size_(image.size()),
        role_(size_, Role::free),
        refused_(size_, false),
        barrier_(size_, false),
        table_kind_(size_, TableKind::words),
        table_start_(size_, false),
        leads_(size_, 0),
        forced_(size_, false) {
    for (const Hints::At& at : hints.overrides) {
      if (!inside(at.address)) {
        continue;
      }
      if (at.what == Override::code) {
        code_override_.push_back(at.address);
        pending_.push_back(at.address);
      } else {
        barrier_[at.address] = true;
        table_start_[at.address] = true;
        table_kind_[at.address] =
            at.what == Override::byte_table ? TableKind::bytes : TableKind::words;
      }
    }
    for (const Position entry : hints.entries) {
      if (inside(entry)) {
        pending_.push_back(entry);
      }
    }
    if (inside(first_address)) {
      pending_.push_back(first_address);
    }
  }

  Analysis run() {
    trace();
    place_tables();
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
    return address >= first_address && address < size_;
  }

  // Follows the code from every pending address until it stops, runs into
  // code already found, or would overlap it.
  void trace() {
    while (!pending_.empty()) {
      Position pos = pending_.back();
      pending_.pop_back();
      while (pos < size_ && role_[pos] == Role::free && !refused_[pos] && !barrier_[pos]) {
        const Instruction instruction = decode_instruction(image_, pos);
        const Position end = std::min(instruction.end, size_);
        if (!claim(pos, end)) {
          refused_[pos] = true;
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
      if (role_[pos] != Role::free || barrier_[pos]) {
        return false;
      }
    }
    role_[start] = Role::code_start;
    std::fill(role_.begin() + static_cast<std::ptrdiff_t>(start) + 1,
              role_.begin() + static_cast<std::ptrdiff_t>(end), Role::code_inside);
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
    leads_[target] = static_cast<std::uint8_t>(leads_[target] | lead_of(kind));
    if (kind == TargetKind::word_table || kind == TargetKind::byte_table) {
      if (!table_start_[target]) {
        table_start_[target] = true;
        table_kind_[target] = kind == TargetKind::byte_table ? TableKind::bytes : TableKind::words;
      } else if (!barrier_[target] && kind == TargetKind::word_table) {
        table_kind_[target] = TableKind::words;  // read as words by one line at least
      }
    } else {
      pending_.push_back(target);
    }
  }

  // A table runs from its start to the next code, the next table or the end
  // of the image; a table of words holds whole words only. Code wins over a
  // table that a line reads from code, unless the table was given as such.
  void place_tables() {
    for (const Position address : code_override_) {
      if (!barrier_[address]) {
        table_start_[address] = false;
      }
    }
    Position pos = first_address;
    while (pos < size_) {
      if (!table_start_[pos] || role_[pos] != Role::free) {
        ++pos;
        continue;
      }
      const Position start = pos;
      Position end = start + 1;
      while (end < size_ && role_[end] == Role::free && !table_start_[end]) {
        ++end;
      }
      if (table_kind_[start] == TableKind::words) {
        if (end - start >= 2) {
          end = start + ((end - start) & ~Position{1});
        } else {
          table_kind_[start] = TableKind::bytes;  // room for no whole word
        }
      }
      std::fill(role_.begin() + static_cast<std::ptrdiff_t>(start),
                role_.begin() + static_cast<std::ptrdiff_t>(end), Role::table);
      pos = end;
    }
  }

  [[nodiscard]] Position next_taken(Position pos) const {
    while (pos < size_ && role_[pos] == Role::free) {
      ++pos;
    }
    return pos;
  }

  void make_lines(std::vector<Line>& lines) {
    // The bytes that nothing runs are decoded twice: first to learn where
    // their own jumps lead, so that a line starts there; then into lines.
    for (Position pos = first_address; pos < size_;) {
      if (role_[pos] != Role::free) {
        ++pos;
        continue;
      }
      const Position end = next_taken(pos);
      mark_unreached_targets(pos, end);
      pos = end;
    }
    Position pos = first_address;
    while (pos < size_) {
      switch (role_[pos]) {
        case Role::code_start: pos = add_code_line(lines, pos); break;
        case Role::table: pos = add_table_lines(lines, pos); break;
        default: pos = add_unreached_lines(lines, pos, next_taken(pos)); break;
      }
    }
  }

  Position add_code_line(std::vector<Line>& lines, Position start) {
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
  Position add_table_lines(std::vector<Line>& lines, Position start) {
    constexpr Position values_per_line = 8;
    const TableKind kind = table_kind_[start];
    const Position step = values_per_line * (kind == TableKind::words ? 2 : 1);
    Position end = start;
    while (end < size_ && role_[end] == Role::table && (end == start || !table_start_[end])) {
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
      const TargetKind kind = instruction.meaning().target;
      if (has_program_target(instruction) &&
          (is_flow_target(kind) || kind == TargetKind::interrupt) &&
          inside(instruction.address()) && role_[instruction.address()] == Role::free) {
        forced_[instruction.address()] = true;
      }
      pos = instruction.end;
    }
  }

  // The bytes from `start` to `end` that nothing runs, decoded one after
  // another as the listing does; an instruction that would run past `end`,
  // or past a place that one of them jumps to, is cut off there.
  Position add_unreached_lines(std::vector<Line>& lines, Position start, Position end) {
    const ImageView gap = image_.first(end);
    Position pos = start;
    while (pos < end) {
      const Instruction instruction = decode_instruction(gap, pos);
      Position line_end = std::min(instruction.end, end);
      for (Position inner = pos + 1; inner < line_end; ++inner) {
        if (forced_[inner]) {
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

  // Whether anything leads into the line (from code, or from an unreached
  // line).
  [[nodiscard]] bool led_into(const Line& line) const {
    return leads_[line.start] != 0 || forced_[line.start];
  }

  // A run of NOPs of one kind that nothing leads into, but at its first,
  // becomes one line.
  void fold_nop_runs(std::vector<Line>& lines) const {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < lines.size();) {
      std::size_t run = i + 1;
      if (is_lone_nop(lines[i])) {
        while (run < lines.size() && is_lone_nop(lines[run]) && lines[run].kind == lines[i].kind &&
               !led_into(lines[run])) {
          ++run;
        }
      }
      Line line = lines[i];
      if (run - i >= least_folded_nops) {
        line.end = lines[run - 1].end;
        line.folded = true;
      } else {
        run = i + 1;
      }
      lines[kept++] = line;
      i = run;
    }
    lines.resize(kept);
  }

  // For each line, the code lines whose targets it holds, in address order.
  void link_sources(Analysis& analysis) const {
    std::vector<std::pair<std::uint32_t, Position>> links;
    for (const Line& line : analysis.lines) {
      if (line.kind != LineKind::code || line.folded) {
        continue;
      }
      const Instruction instruction = instruction_of(image_, line);
      if (!has_program_target(instruction)) {
        continue;
      }
      const std::size_t target = line_holding(analysis, instruction.address());
      if (target < analysis.lines.size()) {
        links.emplace_back(static_cast<std::uint32_t>(target), line.start);
      }
    }
    std::stable_sort(links.begin(), links.end(),
                     [](const auto& left, const auto& right) { return left.first < right.first; });
    analysis.sources.reserve(links.size());
    for (const auto& [target, source] : links) {
      Line& line = analysis.lines[target];
      if (line.source_count == 0) {
        line.first_source = static_cast<std::uint32_t>(analysis.sources.size());
      }
      ++line.source_count;
      analysis.sources.push_back(source);
    }
  }

  // Every line that code leads to from its start gets a name of the kind of
  // its strongest lead.
  void make_names(Analysis& analysis) const {
    for (const Line& line : analysis.lines) {
      const std::uint8_t leads = leads_[line.start];
      if (leads == 0) {
        continue;
      }
      NameKind kind = NameKind::label;
      std::string_view prefix = "L";
      if ((leads & interrupt_routine) != 0) {
        kind = NameKind::interrupt;
        prefix = "INT_";
      } else if ((leads & called) != 0) {
        kind = NameKind::subroutine;
        prefix = "SUB_";
      } else if (line.kind == LineKind::table) {
        kind = NameKind::table;
        prefix = "TAB_";
      }
      std::array<char, 4> digits{};
      put_address(digits.data(), static_cast<std::uint16_t>(line.start));
      std::string text(prefix);
      text.append(digits.data(), digits.size());
      analysis.names.push_back({line.start, kind, std::move(text)});
    }
  }

  void collect_references(Analysis& analysis) const {
    const auto add = [&analysis](const Cell& cell, Position line, Access access) {
      if (reads(access)) {
        analysis.references.push_back({cell, line, Access::read});
      }
      if (writes(access)) {
        analysis.references.push_back({cell, line, Access::write});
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
    std::stable_sort(
        analysis.references.begin(), analysis.references.end(),
        [](const Reference& left, const Reference& right) { return left.cell < right.cell; });
  }

  ImageView image_;
  Position size_;
  std::vector<Role> role_;
  std::vector<bool> refused_;  // a start whose instruction would overlap code
  std::vector<bool> barrier_;  // a table given as such: the code stops before it
  std::vector<TableKind> table_kind_;
  std::vector<bool> table_start_;
  std::vector<std::uint8_t> leads_;  // Lead bits, from code that runs
  std::vector<bool> forced_;         // a place that an unreached line leads to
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
