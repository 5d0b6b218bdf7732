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

// The errors of an open port that mean its adapter has gone: those of a
// USB adapter's driver after a removal, and wine's for a line that hung up.
TEST(WindowsPorts, ErrorsOfAnOpenPortThatMeanItHasGone) {
  for (const long error :
       {ERROR_BAD_COMMAND, ERROR_DEVICE_REMOVED, ERROR_OPERATION_ABORTED, ERROR_GEN_FAILURE,
        ERROR_ACCESS_DENIED, ERROR_DEVICE_NOT_CONNECTED, ERROR_NOT_READY}) {
    EXPECT_TRUE(port_lost(static_cast<DWORD>(error))) << error;
  }
  for (const long error : {ERROR_SUCCESS, ERROR_TIMEOUT, ERROR_SEM_TIMEOUT, ERROR_INVALID_HANDLE,
                           ERROR_INVALID_PARAMETER, ERROR_FILE_NOT_FOUND}) {
    EXPECT_FALSE(port_lost(static_cast<DWORD>(error))) << error;
  }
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
