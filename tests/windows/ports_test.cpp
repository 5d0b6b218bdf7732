// The names of the serial ports on Windows, and a port that is not there.
#include <gtest/gtest.h>
#include <windows.h>

#include "hosts/windows/serial_ports.hpp"

namespace meldor {
namespace {

class WindowsPortNames : public ::testing::Test {
 protected:
  void TearDown() override { ::SetEnvironmentVariableW(L"MELDOR_COM2", nullptr); }
};

TEST_F(WindowsPortNames, ComNIsTheSystemsPortUnlessTheEnvironmentNamesAnother) {
  ::SetEnvironmentVariableW(L"MELDOR_COM2", nullptr);
  EXPECT_EQ(serial_port_name(1), L"COM1");
  EXPECT_EQ(serial_port_name(2), L"COM2");
  EXPECT_EQ(serial_port_name(4), L"COM4");
  ::SetEnvironmentVariableW(L"MELDOR_COM2", L"COM7");
  EXPECT_EQ(serial_port_name(2), L"COM7");
  EXPECT_EQ(serial_port_name(1), L"COM1");
  ::SetEnvironmentVariableW(L"MELDOR_COM2", L"");
  EXPECT_EQ(serial_port_name(2), L"COM2");
}

TEST_F(WindowsPortNames, DeviceNamesReachPortsAboveCom9) {
  EXPECT_EQ(serial_device_name(L"COM1"), L"\\\\.\\COM1");
  EXPECT_EQ(serial_device_name(L"COM12"), L"\\\\.\\COM12");
  EXPECT_EQ(serial_device_name(L"\\\\.\\COM3"), L"\\\\.\\COM3");
}

TEST_F(WindowsPortNames, APortThatIsNotThereIsAHostFailureNamingIt) {
  ::SetEnvironmentVariableW(L"MELDOR_COM2", L"COM87");
  WindowsSerialPorts ports;
  try {
    ports.open(2);
    FAIL() << "COM87 opened";
  } catch (const HostFailure& failure) {
    EXPECT_EQ(std::string(failure.what()).rfind("COM87: ", 0), 0U) << failure.what();
  }
}

}  // namespace
}  // namespace meldor
