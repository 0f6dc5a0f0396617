// The transport reports network failures with the classic Windows Sockets error numbers, which
// the send window shows to the user; this table turns errno and resolver failures into them.
#pragma once

#include <QString>

namespace Winsock {

inline constexpr int NoError = 0;
inline constexpr int Interrupted = 10004; // a connection or request ended before its reply
inline constexpr int InvalidArgument = 10022;
inline constexpr int MessageTooLong = 10040; // a line longer than line mode takes
inline constexpr int WouldBlock = 10035;
inline constexpr int NotSocket = 10038;
inline constexpr int ConnectionReset = 10054;
inline constexpr int NotConnected = 10057;
inline constexpr int TimedOut = 10060;
inline constexpr int ConnectionRefused = 10061;
inline constexpr int NotInitialised = 10093;
inline constexpr int HostNotFound = 11001;
inline constexpr int TryAgain = 11002;
inline constexpr int NonRecoverable = 11003;
inline constexpr int NoData = 11004;

// Text of a Windows Sockets error number ("Not a WinSock error" for unknown ones).
QString WinsockErrorText(int code);

// Windows Sockets number of an errno value (unknown values give InvalidArgument).
int FromErrno(int err);

} // namespace Winsock
