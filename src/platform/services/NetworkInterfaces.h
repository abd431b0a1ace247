#pragma once

struct ifaddrs;

// True when `list` (as getifaddrs gives it) holds an interface that is up and running, is not the
// loopback, and carries an IPv4 or IPv6 address that is not link-local: the device could reach
// something beyond itself.
bool anyRoutableInterface(const ifaddrs* list);

// The same test on the system's interfaces now; false when they cannot be listed.
bool systemHasRoutableInterface();
