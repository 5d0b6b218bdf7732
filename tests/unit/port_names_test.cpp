// Which device a port stands for: the environment's, else the build's.
#include <gtest/gtest.h>

#include <map>

#include "platform/port_names.hpp"

namespace meldor {
namespace {

TEST(PortNames, VariableOfThePortWinsUnlessUnsetOrEmpty) {
  const std::map<std::string, std::string> environment = {
      {"MELDOR_COM1", "/dev/ttyUSB0"}, {"MELDOR_COM2", ""}, {"MELDOR_COM4", "COM7"}};
  const auto lookup = [&environment](const char* name) -> const char* {
    const auto found = environment.find(name);
    return found == environment.end() ? nullptr : found->second.c_str();
  };
  EXPECT_EQ(port_device(1, "/dev/ttyS0", lookup), "/dev/ttyUSB0");
  EXPECT_EQ(port_device(2, "/dev/ttyS1", lookup), "/dev/ttyS1");
  EXPECT_EQ(port_device(3, "/dev/ttyS2", lookup), "/dev/ttyS2");
  EXPECT_EQ(port_device(4, "/dev/ttyS3", lookup), "COM7");
  EXPECT_EQ(port_variable(3), "MELDOR_COM3");
}

}  // namespace
}  // namespace meldor
