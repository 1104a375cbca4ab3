// The error numbers the serial and TCP controls raise, numbered as the program's link code
// expects them (it branches on 8002 and reports every other number as a settings fault).
#pragma once

namespace platform::comm::err {

// A port number, settings string, remote host or remote port that cannot be used.
inline constexpr int InvalidPropertyValue = 380;
// The serial port does not exist.
inline constexpr int InvalidPortNumber = 8002;
// The serial port exists but cannot be opened: in use, no permission, not a serial device.
inline constexpr int PortUnavailable = 8005;
// The device refused the line settings.
inline constexpr int CommStateFailed = 8015;
// An operation that needs the open port was asked of a closed one.
inline constexpr int PortNotOpen = 8018;

// TCP control: a call that does not fit the connection's state (connecting while connected).
inline constexpr int InvalidOperation = 40020;
// TCP failures, by the socket error numbers the program has always shown.
inline constexpr int ConnectionAborted = 10053;
inline constexpr int ConnectionReset = 10054;
inline constexpr int TimedOut = 10060;
inline constexpr int ConnectionRefused = 10061;
inline constexpr int HostUnreachable = 10065;
inline constexpr int HostNotFound = 11001;

}  // namespace platform::comm::err
