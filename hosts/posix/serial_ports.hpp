// The serial ports on POSIX.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/host.hpp"

namespace meldor {

// COM1 to COM4 stand for the devices that MELDOR_COM1 to MELDOR_COM4 name
// in the environment, or else for those of a table fixed at build time.
// The ports a machine has are those of /dev/serial/by-id and the USB
// adapters /dev/ttyUSB* and /dev/ttyACM* (the folder is fixed at build time
// as well), each kind in the order people count them.
class PosixSerialPorts final : public SerialPorts {
 public:
  std::unique_ptr<SerialPort> open(int number) override;
  [[nodiscard]] std::vector<std::string> existing_ports() const override;
  [[nodiscard]] std::string device_from_environment(int number) const override;
};

// The device that stands for COM`number` (1 to 4).
std::string serial_device_path(int number);

// What the error of an open of a port's device says about the port.
enum class PortOpenError {
  missing,        // no such device, or a device node without its hardware
  not_a_port,     // a folder
  in_use,         // another program has it alone
  access_denied,  // this user may not open it
  other,          // any other failure of the system
};
PortOpenError port_open_error(int error);

// Whether `error` of an operation on the open port means that the port has
// gone away (an adapter pulled out, the far side of the line closed).
bool port_lost(int error);

}  // namespace meldor
