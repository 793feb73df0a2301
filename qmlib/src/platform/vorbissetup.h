#pragma once

#include <cstddef>
#include <cstdint>

// Checks the setup header of a Vorbis stream (its third header packet: codebooks, floors,
// residues, mappings and modes) before the decoder is let loose on the audio packets.
//
// The decoder reads a damaged setup header as long as its fields stay within their bit
// widths and refer to things that exist; it then trusts them while decoding, and some
// combinations make it divide by zero or loop without end. The checks here refuse those:
// a codebook whose codeword lengths claim more or fewer codes than the lengths can make
// (its tree is overspecified or underspecified), codebooks with no dimensions or no entries, floor 1 curves with two
// points at the same place, floor 0 settings of zero, residue classifications that cannot
// be counted, and every reference, reserved field and framing bit the format fixes.
// A header that does not describe a decodable stream gives the reason, a short phrase.
namespace vorbissetup {

// Null when the setup packet is sound for a stream of the given channel count; else what
// is wrong with it.
char const* Check(uint8_t const* packet, size_t size, int channels);

} // namespace vorbissetup
