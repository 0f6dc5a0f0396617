// Keeps the transport's unit tests on this machine: every connect and sendto of the transport's
// own sockets is checked, and one towards an address outside 127.0.0.0/8 and ::1 is not made
// and fails the running test. The test executables are linked with --wrap for both calls.
#include <arpa/inet.h>
#include <cerrno>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

extern "C" {
int __real_connect(int fd, const sockaddr* address, socklen_t length);
ssize_t __real_sendto(int fd, const void* data, size_t size, int flags, const sockaddr* address,
                      socklen_t length);
}

namespace {

bool StaysOnThisMachine(const sockaddr* address, socklen_t length) {
    if (!address)
        return true; // a connected socket: its peer passed connect already
    if (address->sa_family == AF_INET && length >= socklen_t(sizeof(sockaddr_in))) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        return (ntohl(v4->sin_addr.s_addr) >> 24) == 127;
    }
    if (address->sa_family == AF_INET6 && length >= socklen_t(sizeof(sockaddr_in6))) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        return IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr);
    }
    return address->sa_family == AF_UNIX;
}

void Refuse(const sockaddr* address) {
    char text[INET6_ADDRSTRLEN] = "?";
    if (address->sa_family == AF_INET)
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text,
                    sizeof(text));
    else if (address->sa_family == AF_INET6)
        ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text,
                    sizeof(text));
    ADD_FAILURE() << "a test tried to reach " << text << ", outside this machine";
    errno = ENETUNREACH;
}

} // namespace

extern "C" int __wrap_connect(int fd, const sockaddr* address, socklen_t length) {
    if (!StaysOnThisMachine(address, length)) {
        Refuse(address);
        return -1;
    }
    return __real_connect(fd, address, length);
}

extern "C" ssize_t __wrap_sendto(int fd, const void* data, size_t size, int flags,
                                 const sockaddr* address, socklen_t length) {
    if (!StaysOnThisMachine(address, length)) {
        Refuse(address);
        return -1;
    }
    return __real_sendto(fd, data, size, flags, address, length);
}
