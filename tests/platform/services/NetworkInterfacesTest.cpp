/*
 * Checks which network interfaces count as a way out, without depending on the machine the test
 * runs on. Each case lists names, flags and text addresses; a small builder turns them into the
 * linked list that getifaddrs would return, and the function under test walks it from the head.
 */
#include "platform/services/NetworkInterfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// A list shaped like getifaddrs's, built from text addresses.
class InterfaceList {
public:
    void add(const char* name, unsigned flags, const char* address) {
        // A new entry starts zeroed, so its next pointer and address are null until set. A null
        // address text leaves it that way, like an interface that is up without an address.
        ifaddrs& entry = entries_.emplace_back();
        entry.ifa_name = const_cast<char*>(name);
        entry.ifa_flags = flags;
        if (address) {
            sockaddr_storage& storage = addresses_.emplace_back();
            if (std::string(address).find(':') != std::string::npos) {
                auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
                in6->sin6_family = AF_INET6;
                inet_pton(AF_INET6, address, &in6->sin6_addr);
            } else {
                auto* in = reinterpret_cast<sockaddr_in*>(&storage);
                in->sin_family = AF_INET;
                inet_pton(AF_INET, address, &in->sin_addr);
            }
            entry.ifa_addr = reinterpret_cast<sockaddr*>(&storage);
        }
    }
    const ifaddrs* head() {
        // Links are set here, once the entries are in place. The last one keeps its null next
        // pointer, which ends the list; an empty list is a null head.
        for (std::size_t i = 0; i + 1 < entries_.size(); ++i) entries_[i].ifa_next = &entries_[i + 1];
        return entries_.empty() ? nullptr : &entries_.front();
    }

private:
    // Deques, because growing at the end leaves existing elements where they are. The entries
    // point into addresses_ and at each other, and a vector could move them.
    std::deque<ifaddrs> entries_;
    std::deque<sockaddr_storage> addresses_;
};

// Up means switched on, running means the link works. The "no cable" case has the first flag
// without the second.
constexpr unsigned kUp = IFF_UP | IFF_RUNNING;

}  // namespace

TEST(NetworkInterfaces, OnlyAnInterfaceThatLeadsSomewhereCounts) {
    struct Entry {
        const char* name;
        unsigned flags;
        const char* address;
    };
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        bool routable;
    } cases[] = {
        {"nothing at all", {}, false},
        {"only the loopback",
         {{"lo", kUp | IFF_LOOPBACK, "127.0.0.1"}, {"lo", kUp | IFF_LOOPBACK, "::1"}},
         false},
        {"wired with IPv4", {{"lo", kUp | IFF_LOOPBACK, "127.0.0.1"}, {"eth0", kUp, "192.168.1.20"}}, true},
        {"IPv6 only", {{"wlan0", kUp, "2001:db8::5"}}, true},
        {"link-local IPv4 only", {{"eth0", kUp, "169.254.3.4"}}, false},
        {"link-local IPv6 only", {{"eth0", kUp, "fe80::1"}}, false},
        {"up but no cable", {{"eth0", IFF_UP, "192.168.1.20"}}, false},
        {"switched off", {{"eth0", 0, "192.168.1.20"}}, false},
        {"up without an address", {{"eth0", kUp, nullptr}}, false},
        {"link-local first, then a real one", {{"eth0", kUp, "fe80::1"}, {"eth0", kUp, "10.0.0.7"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InterfaceList list;
        for (const Entry& e : c.entries) list.add(e.name, e.flags, e.address);
        EXPECT_EQ(anyRoutableInterface(list.head()), c.routable);
    }
}
