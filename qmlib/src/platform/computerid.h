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
// The primary interface is the first interface in name order (byte order) under
// <sysfs root>/class/net that is not a loopback interface (name "lo" or type 772); its
// "address" file holds the address as colon-separated hexadecimal bytes. When there is no
// such interface or its address cannot be read, the fingerprint is kFallbackFingerprint,
// so every such machine shares one id.
//
// The sysfs root is "/sys", or the folder named by the environment variable
// VELLUMKIT_SYSFS_ROOT when that is set and not empty (tests point it at a fake tree).

// Both 32-bit halves 0xDEADBEEF.
inline constexpr int64_t kFallbackFingerprint = int64_t(0xDEADBEEFDEADBEEFull);

// The id of this machine. Reads the address on every call; keeps no state.
str qmGetComputerId();

// Fills the fingerprint; always true, also when it fell back.
bool GetHardwareFingerprint(int64_t& fingerprint);

// The fixed mapping from a fingerprint to the id: two characters per byte position, each
// pair made from the position, that byte and (cyclically) the next one. Every byte can be
// read back from its own pair, so different fingerprints always give different ids.
str qmComputerIdFromFingerprint(int64_t fingerprint);
