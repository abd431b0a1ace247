/*
 * Tells from the interface addresses alone whether the device has a way beyond itself; no packet
 * is sent. systemHasRoutableInterface() fetches the system's list, and anyRoutableInterface()
 * walks it until an address passes linkLocal().
 */
#include "platform/services/NetworkInterfaces.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>

namespace {

// 169.254.0.0/16 and fe80::/10 are given out without any router; they reach no further than the cable.
bool linkLocal(const sockaddr* address) {
    if (address->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(address);
        const std::uint32_t host = ntohl(in->sin_addr.s_addr);
        return (host >> 16) == 0xA9FE;
    }
    // The caller lets only the two IP families through, so what is not IPv4 is IPv6.
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
    const std::uint8_t* b = in6->sin6_addr.s6_addr;
    // Ten bits are compared, the first byte and the top two bits of the second: fe80 to febf
    // match, fec0 does not.
    return b[0] == 0xFE && (b[1] & 0xC0) == 0x80;
}

}  // namespace

bool anyRoutableInterface(const ifaddrs* list) {
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        // An entry may come without an address.
        if (!i->ifa_addr) continue;
        const int family = i->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        const unsigned flags = i->ifa_flags;
        if (!(flags & IFF_UP) || !(flags & IFF_RUNNING) || (flags & IFF_LOOPBACK)) continue;
        if (!linkLocal(i->ifa_addr)) return true;
    }
    return false;
}

bool systemHasRoutableInterface() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    const bool found = anyRoutableInterface(list);
    freeifaddrs(list);
    return found;
}
