/*
 * Turns an Error into its German message: the fault picks the sentence, and the sentence decides
 * which of detail, other, low and high are read, so a field left unset shows up as a gap or a 0.
 */
#include "assembler/errors.hpp"

#include "assembler/program_files.hpp"
#include "platform/program_size.hpp"

namespace meldor::assembly {

std::string error_text(const Error& error) {
  const std::string& detail = error.detail;
  const auto number = [](std::int64_t value) { return std::to_string(value); };
  switch (error.fault) {
    case Fault::unknown_mnemonic: return "unbekannter Befehl " + detail;
    case Fault::unexpected: return "unerwartet: " + detail;
    case Fault::expected: return error.other + " erwartet statt " + detail;
    case Fault::incomplete: return detail + " ist unvollstaendig";
    case Fault::too_much: return "zu viel: " + detail;
    case Fault::out_of_range:
      return detail + " liegt nicht zwischen " + number(error.low) + " und " + number(error.high);
    case Fault::no_such_cell: return detail + " gibt es nicht";
    case Fault::has_meaning: return detail + " hat die Bedeutung " + error.other;
    case Fault::unknown_name: return "unbekannter Name " + detail;
    case Fault::label_for_cell: return detail + " ist eine Marke, keine Zelle";
    case Fault::cell_for_label: return detail + " ist eine Zelle, keine Marke";
    case Fault::other_cell: return detail + " steht fuer " + error.other + ", das passt hier nicht";
    case Fault::defined_twice:
      // Here low is a line number of the listing, not a lower bound.
      return detail + " ist schon in Zeile " + number(error.low) + " vergeben";
    case Fault::not_a_name: return detail + " ist kein Name";
    case Fault::unclosed_quote: return "Anfuehrungszeichen fehlt am Ende des Texts";
    case Fault::zero_inside_text: return "0 beendet einen Text und steht nur an seinem Ende";
    case Fault::text_too_long:
      // low is the length found and high the limit: 300 and 255 give "Text zu lang: 300 Byte,
      // hoechstens 255".
      return "Text zu lang: " + number(error.low) + " Byte, hoechstens " + number(error.high);
    case Fault::program_too_long:
      return "Programm zu lang: mehr als " + number(longest_program) + " Byte";
    case Fault::instruction_missing: return "Befehl fehlt";
  }
  // Reached only by a value outside the enumerators; without a default case the compiler can point
  // at a Fault added without a message.
  return {};
}

}  // namespace meldor::assembly
