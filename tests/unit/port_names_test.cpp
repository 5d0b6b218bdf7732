// Which device a port stands for: the environment's, else the build's.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/port_names.hpp"

namespace meldor {
namespace {

TEST(PortNames, VariableOfThePortWinsUnlessUnsetOrEmpty) {
  const std::map<std::string, std::string> environment = {
      {"MELDOR_COM1", "/dev/ttyUSB0"}, {"MELDOR_COM2", ""}, {"MELDOR_COM4", "COM7"}};
  // The lookup answers as getenv does, with null for an unset variable and a pointer to its value
  // otherwise. The pointer refers to a string inside the map, which outlives the calls and does
  // not change.
  const auto lookup = [&environment](const char* name) -> const char* {
    const auto found = environment.find(name);
    return found == environment.end() ? nullptr : found->second.c_str();
  };
  EXPECT_EQ(port_device(1, "/dev/ttyS0", lookup), "/dev/ttyUSB0");
  // Port 2 is set but empty and port 3 has no entry at all. Both must end at the device passed as
  // the default.
  EXPECT_EQ(port_device(2, "/dev/ttyS1", lookup), "/dev/ttyS1");
  EXPECT_EQ(port_device(3, "/dev/ttyS2", lookup), "/dev/ttyS2");
  EXPECT_EQ(port_device(4, "/dev/ttyS3", lookup), "COM7");
  EXPECT_EQ(port_variable(3), "MELDOR_COM3");
}

TEST(PortNames, BlanksAroundTheValueAreNoPartOfTheName) {
  // `set MELDOR_COM1=COM5 & meldor 1` in cmd leaves a blank behind.
  const struct {
    const char* value;
    const char* device;
  } cases[] = {
      {"COM5 ", "COM5"},
      {" \t/dev/ttyUSB0\t ", "/dev/ttyUSB0"},
      {"  ", "/dev/ttyS0"},
      {R"(\\.\COM 9 )", R"(\\.\COM 9)"},  // a blank inside stays
  };
  for (const auto& c : cases) {
    // The name is ignored, so each row's value answers for any variable. In the row of two blanks
    // nothing remains after trimming, and the value then counts as empty: the test for emptiness
    // has to come after the trimming.
    const auto lookup = [&c](const char* /*name*/) { return c.value; };
    EXPECT_EQ(port_device(1, "/dev/ttyS0", lookup), c.device) << c.value;
  }
}

TEST(PortNames, PortsInTheOrderPeopleCountThem) {
  const struct {
    const char* a;
    const char* b;
    bool less;
  } cases[] = {
      {"/dev/ttyUSB2", "/dev/ttyUSB10", true},
      {"/dev/ttyUSB10", "/dev/ttyUSB2", false},
      {"COM3", "COM10", true},
      {"COM10", "COM10", false},
      {"/dev/ttyACM9", "/dev/ttyUSB0", true},  // letters first, byte by byte
      {"usb-1a86-if00-port2", "usb-1a86-if00-port10", true},
      {"usb-FTDI_A9X-if00", "usb-FTDI_B1-if00", true},
      {"ttyUSB01", "ttyUSB1", false},  // one value: the shorter writing first
      {"ttyUSB1", "ttyUSB01", true},
      {"ttyUSB", "ttyUSB0", true},
      {"ttyUSB2a", "ttyUSB2b", true},
      {"ttyUSB99999999999999999999", "ttyUSB100000000000000000000", true},  // beyond 64 bits
  };
  // Runs of digits compare by their value, so 2 comes before 10 although the character '1' sorts
  // before '2'. A run may be too long for an integer type, so it cannot simply be converted. Equal
  // names give false, which a sort needs from its comparison.
  for (const auto& c : cases) {
    EXPECT_EQ(natural_less(c.a, c.b), c.less) << c.a << " before " << c.b;
  }
}

TEST(PortNames, GuideNamesThePortsThereAreAndHowToChooseOne) {
  const struct {
    int number;
    std::vector<std::string> existing;
    bool dos_style;
    const char* guide;
  } cases[] = {
      {3,
       {"/dev/serial/by-id/usb-FTDI-if00", "/dev/ttyUSB0"},
       false,
       "Serielle Schnittstellen: /dev/serial/by-id/usb-FTDI-if00 /dev/ttyUSB0; "
       "Wahl mit MELDOR_COM3=/dev/serial/by-id/usb-FTDI-if00 meldor 3"},
      {1,
       {},
       false,
       "Keine serielle Schnittstelle gefunden; Wahl mit MELDOR_COM1=/dev/ttyUSB0 meldor 1"},
      {2,
       {"COM3", "COM7"},
       true,
       "Serielle Schnittstellen: COM3 COM7\n"
       "set MELDOR_COM2=COM3 oder $env:MELDOR_COM2='COM3', dann meldor 2"},
      {1,
       {},
       true,
       "Keine serielle Schnittstelle gefunden\n"
       "set MELDOR_COM1=COM5 oder $env:MELDOR_COM1='COM5', dann meldor 1"},
      {1,
       {"COM12"},
       true,
       "Serielle Schnittstellen: COM12\n"
       "set MELDOR_COM1=COM12 oder $env:MELDOR_COM1='COM12', dann meldor 1"},
  };
  for (const auto& c : cases) {
    // The first existing port serves as the example in the advice. With an empty list a fixed one
    // takes its place, COM5 in the DOS style and /dev/ttyUSB0 otherwise.
    const std::string guide = port_guide(c.number, c.existing, c.dos_style);
    EXPECT_EQ(guide, c.guide);
    // Within 79 columns behind "meldor: " for ports of up to five letters.
    if (c.dos_style) {
      // Size less the position of the line feed less 1 is the length of the second line, and 8 is
      // the length of "meldor: ". With COM12 the line has 66 characters, so 74 columns are used.
      EXPECT_LE(guide.size() - guide.find('\n') - 1 + 8, 79U) << guide;
    }
  }
}

}  // namespace
}  // namespace meldor
