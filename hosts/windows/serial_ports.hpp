// The serial ports on Windows.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/host.hpp"

namespace meldor {

// COM`number` is the port of that name, or the one that the environment
// variable MELDOR_COM`number` names (COM7, or a full device name beginning
// with "\\"). The ports a machine has are those the registry lists in
// HARDWARE\DEVICEMAP\SERIALCOMM.
class WindowsSerialPorts final : public SerialPorts {
 public:
  std::unique_ptr<SerialPort> open(int number) override;
  [[nodiscard]] std::vector<std::string> existing_ports() const override;
  [[nodiscard]] std::string device_from_environment(int number) const override;
};

// The port name that stands for COM`number` (1 to 4), and its device name.
std::wstring serial_port_name(int number);
std::wstring serial_device_name(const std::wstring& port_name);

// Whether `error` (a DWORD) of an operation on the open port means that its
// adapter has been pulled out or its driver has given it up.
bool port_lost(unsigned long error);

}  // namespace meldor
