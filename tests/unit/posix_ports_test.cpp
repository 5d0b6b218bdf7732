// What the system's errors about a serial port mean on POSIX.
#include <gtest/gtest.h>

#include <cerrno>

#include "hosts/posix/serial_ports.hpp"

namespace meldor {
namespace {

TEST(PosixPorts, ErrorOfAnOpenSaysWhetherThePortIsThere) {
  const struct {
    int error;
    PortOpenError meaning;
  } cases[] = {
      {ENOENT, PortOpenError::missing},
      {ENXIO, PortOpenError::missing},
      {ENODEV, PortOpenError::missing},
      {EIO, PortOpenError::missing},  // a device node without its hardware
      {EISDIR, PortOpenError::not_a_port},
      {EBUSY, PortOpenError::in_use},
      {EACCES, PortOpenError::access_denied},
      {EPERM, PortOpenError::other},
      {ELOOP, PortOpenError::other},
      {ENOTDIR, PortOpenError::other},
  };
  // Only EACCES counts as denied access, while the related EPERM falls under `other`. ENOENT,
  // ENXIO, ENODEV and EIO share one meaning, so a caller need not know how the system reports an
  // absent device.
  for (const auto& c : cases) {
    EXPECT_EQ(port_open_error(c.error), c.meaning) << c.error;
  }
}

TEST(PosixPorts, ErrorsOfAnOpenPortThatMeanItHasGone) {
  // The same three errors mean `missing` when they come from an open.
  for (const int error : {EIO, ENXIO, ENODEV}) {
    EXPECT_TRUE(port_lost(error)) << error;
  }
  // EAGAIN and EINTR are passing conditions and 0 is no error, so none of them may end a
  // connection.
  for (const int error : {EAGAIN, EINTR, EBADF, EINVAL, ETIMEDOUT, 0}) {
    EXPECT_FALSE(port_lost(error)) << error;
  }
}

}  // namespace
}  // namespace meldor
