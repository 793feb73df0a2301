#pragma once

#include <cstdint>

#include "base/str.h"

// The computer id: 16 printable ASCII characters that identify this installation on its
// machine, derived from the hardware address of its primary network interface and a secret
// of the installation. The platform stores it as the configuration value "computerid" at
// start-up; the exit statistics send it and the configuration's per-machine switch compares
// against it.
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

// The installation's secret: 32 random bytes in the file kComputerIdSecretFile of the folder
// the platform gives (its common folder), made at the first start and readable and writable
// by its owner only (0600).
inline constexpr int32_t kComputerIdSecretBytes = 32;
inline constexpr char kComputerIdSecretFile[] = "computerid.key";
using TComputerIdSecret = uint8_t[kComputerIdSecretBytes];

// The id of this installation: the mapping below of this machine's fingerprint under the
// secret kept in secretFolder. Reads the address and the secret on every call; keeps no
// state. A machine without a network interface, and an installation whose secret cannot be
// kept (see qmLoadComputerIdSecret), get the common id.
str qmGetComputerId(str const& secretFolder);

// Fills the fingerprint; always true, also when it fell back.
bool GetHardwareFingerprint(int64_t& fingerprint);

// The secret of the installation kept in folder: read, or made when the file does not exist
// (written whole to a private file of its own, then moved into place where there is none,
// so that two first starts agree on one secret and a start cut short leaves no half secret).
// The file is opened without following a link. One that cannot serve, being no regular file
// (a link, a pipe), a file with other names (a hard link, which leads to a file elsewhere
// whose mode is never touched) or damaged (not exactly kComputerIdSecretBytes bytes), is
// replaced by a new secret (written whole, then renamed over it), with one line saying that
// the installation's id changes: else it would keep the common id for good. False, with one
// log line naming the file, when there is none to be had: the folder cannot be written, the
// file cannot be replaced (a folder in its place) or belongs to another user (left alone).
// A secret file that others may read is made private first.
bool qmLoadComputerIdSecret(str const& folder, TComputerIdSecret& secret);

// The fixed mapping from a fingerprint to the id: a keyed hash (HMAC-SHA-256 under the
// secret) of the fingerprint's eight bytes, whose first 80 bits give the 16 characters, five
// bits each, from an alphabet of 32 letters and digits. The id is posted with the exit
// statistics, so it must not give the hardware address back: without the secret, no search
// over addresses finds the one behind an id, and no character depends on one byte alone.
// Ids are compared across runs, so the mapping never changes.
str qmComputerIdFromFingerprint(int64_t fingerprint, TComputerIdSecret const& secret);

// The one id shared by every machine without a network interface and every installation
// without a secret: it says nothing of the machine.
str qmCommonComputerId();
