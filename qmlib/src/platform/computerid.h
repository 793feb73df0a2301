#pragma once

#include <cstdint>

#include "base/str.h"

// The computer id: 16 printable ASCII characters that identify the machine, derived from the
// hardware address of its primary network interface. The platform stores it as the
// configuration value "computerid" at start-up; the exit statistics send it and the
// configuration's per-machine switch compares against it.
//
// Hardware fingerprint: a 64-bit value whose bytes, from the least significant, are the six
// bytes of the hardware address in the order the system reports them, then two zero bytes.
//
// The primary interface is the one the default route leaves through (the IPv4 route with
// destination and mask 0 in <procfs root>/net/route, the lowest metric first), when it is an
// interface under <sysfs root>/class/net that is not a loopback interface (name "lo" or type
// 772); otherwise the first such interface in name order (byte order). The route keeps the
// id from following a bridge or a container interface that happens to sort first. Its
// "address" file holds the address as colon-separated hexadecimal bytes.
//
// No such interface at all gives kFallbackFingerprint, so every such machine shares one id;
// an interface whose address cannot be read (none, empty, garbled) gives the fingerprint 0.
//
// The sysfs root is "/sys", or the folder named by the environment variable
// VELLUMKIT_SYSFS_ROOT when that is set and not empty; the procfs root likewise "/proc" or
// VELLUMKIT_PROCFS_ROOT (tests point them at fake trees).

// Both 32-bit halves 0xDEADBEEF.
inline constexpr int64_t kFallbackFingerprint = int64_t(0xDEADBEEFDEADBEEFull);

// The id of this machine. Reads the address on every call; keeps no state.
str qmGetComputerId();

// Fills the fingerprint; always true, also when it fell back.
bool GetHardwareFingerprint(int64_t& fingerprint);

// The fixed mapping from a fingerprint to the id: a keyed hash (HMAC-SHA-256 under a built-in
// key) of the fingerprint's eight bytes, whose first 80 bits give the 16 characters, five
// bits each, from an alphabet of 32 letters and digits. The id is posted with the exit
// statistics, so it must not give the hardware address back: no character depends on one
// byte alone. Ids are compared across runs and machines, so the key never changes.
str qmComputerIdFromFingerprint(int64_t fingerprint);
