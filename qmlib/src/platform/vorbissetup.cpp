#include "platform/vorbissetup.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Reads fields of up to 32 bits, least significant bit first, as the format packs them.
// Past the end of the packet every field reads as 0 and the reader remembers it ran out.
class TBitReader {
public:
	TBitReader(uint8_t const* bytes, size_t size) : mBytes(bytes), mBits(uint64_t(size) * 8) {}

	uint32_t Read(int count)
	{
		if (count == 0)
			return 0;
		if (mAt + uint64_t(count) > mBits) {
			mAt = mBits;
			mShort = true;
			return 0;
		}
		uint32_t value = 0;
		for (int i = 0; i < count; ++i, ++mAt)
			value |= uint32_t((mBytes[mAt >> 3] >> (mAt & 7)) & 1) << i;
		return value;
	}

	uint64_t Left() const { return mBits - mAt; }
	bool Short() const { return mShort; }

private:
	uint8_t const* mBytes;
	uint64_t mBits;
	uint64_t mAt = 0;
	bool mShort = false;
};

// The number of bits needed for the value (0 for 0).
int ILog(uint32_t value)
{
	int bits = 0;
	for (; value; value >>= 1)
		++bits;
	return bits;
}

// The largest r with r to the power dimensions no more than entries (both at least 1).
uint32_t Lookup1Values(uint32_t entries, uint32_t dimensions)
{
	auto fits = [&](uint64_t r) {
		uint64_t power = 1;
		for (uint32_t d = 0; d < dimensions; ++d) {
			power *= r;
			if (power > entries)
				return false;
		}
		return true;
	};
	uint32_t low = 1, high = entries; // fits(low) holds; answer within [low, high]
	while (low < high) {
		uint32_t mid = low + (high - low + 1) / 2;
		if (fits(mid))
			low = mid;
		else
			high = mid - 1;
	}
	return low;
}

struct TBook {
	uint32_t dimensions = 0;
	uint32_t entries = 0;
};

char const* ReadCodebook(TBitReader& bits, TBook& book)
{
	if (bits.Read(24) != 0x564342)
		return "codebook without its sync pattern";
	book.dimensions = bits.Read(16);
	book.entries = bits.Read(24);
	if (bits.Short())
		return "cut short";
	if (book.dimensions == 0 || book.entries == 0)
		return "codebook without dimensions or entries";
	// The codewords claim 2^-length of the code space each, and together they must claim
	// all of it: more is a tree that cannot be built (overspecified), less leaves codes that
	// decode to nothing (underspecified). Only a book of one codeword is exempt: it takes no
	// bits at all. Counted in units of 2^-32.
	uint64_t claimed = 0;
	uint32_t used = 0;
	bool ordered = bits.Read(1) != 0;
	if (!ordered) {
		bool sparse = bits.Read(1) != 0;
		// Each entry takes at least one bit: a count the packet cannot hold is refused
		// before looping over it.
		if (bits.Left() < book.entries)
			return "cut short";
		for (uint32_t i = 0; i < book.entries; ++i) {
			if (sparse && !bits.Read(1))
				continue;
			claimed += uint64_t(1) << (32 - (bits.Read(5) + 1));
			++used;
		}
	} else {
		uint32_t length = bits.Read(5) + 1;
		uint32_t entry = 0;
		while (entry < book.entries) {
			uint32_t count = bits.Read(ILog(book.entries - entry));
			if (bits.Short())
				return "cut short";
			if (count > book.entries - entry || length > 32)
				return "codebook lengths past its entries";
			claimed += uint64_t(count) << (32 - length);
			used += count;
			entry += count;
			++length;
		}
	}
	if (bits.Short())
		return "cut short";
	if (used > 1 && claimed > (uint64_t(1) << 32))
		return "codebook with more codewords than its lengths allow";
	if (used > 1 && claimed < (uint64_t(1) << 32))
		return "codebook whose codeword lengths leave codes unused";
	uint32_t lookup = bits.Read(4);
	if (lookup > 2)
		return "codebook with an unknown lookup type";
	if (lookup != 0) {
		bits.Read(32); // minimum value
		bits.Read(32); // delta value
		uint32_t valueBits = bits.Read(4) + 1;
		bits.Read(1); // sequence flag
		uint64_t values = lookup == 1 ? Lookup1Values(book.entries, book.dimensions)
		                              : uint64_t(book.entries) * book.dimensions;
		if (bits.Short() || bits.Left() < values * valueBits)
			return "cut short";
		for (uint64_t i = 0; i < values; ++i)
			bits.Read(int(valueBits));
	}
	return nullptr;
}

char const* ReadFloor(TBitReader& bits, uint32_t books)
{
	uint32_t type = bits.Read(16);
	if (type == 0) {
		uint32_t order = bits.Read(8);
		uint32_t rate = bits.Read(16);
		uint32_t barkMapSize = bits.Read(16);
		bits.Read(6); // amplitude bits
		bits.Read(8); // amplitude offset
		uint32_t count = bits.Read(4) + 1;
		// The curve is scaled by the rate and the bark map: zero would be divided by.
		if (order == 0 || rate == 0 || barkMapSize == 0)
			return "floor 0 with a zero order, rate or map size";
		for (uint32_t i = 0; i < count; ++i) {
			if (bits.Read(8) >= books)
				return "floor refers to a missing codebook";
		}
		return nullptr;
	}
	if (type != 1)
		return "unknown floor type";
	uint32_t partitions = bits.Read(5);
	uint32_t classOf[31];
	int32_t classes = 0;
	for (uint32_t i = 0; i < partitions; ++i) {
		classOf[i] = bits.Read(4);
		classes = std::max(classes, int32_t(classOf[i]) + 1);
	}
	uint32_t dimensions[16];
	for (int32_t c = 0; c < classes; ++c) {
		dimensions[c] = bits.Read(3) + 1;
		uint32_t subclasses = bits.Read(2);
		if (subclasses && bits.Read(8) >= books)
			return "floor refers to a missing codebook";
		for (uint32_t j = 0; j < (1u << subclasses); ++j) {
			// Stored one up: 0 is "no book".
			uint32_t book = bits.Read(8);
			if (book > books)
				return "floor refers to a missing codebook";
		}
	}
	bits.Read(2); // multiplier
	uint32_t rangeBits = bits.Read(4);
	// The curve is drawn between neighbouring points: two at the same place would make a
	// segment of no width.
	std::vector<uint32_t> xs = {0, 1u << rangeBits};
	for (uint32_t i = 0; i < partitions; ++i) {
		for (uint32_t j = 0; j < dimensions[classOf[i]]; ++j)
			xs.push_back(bits.Read(int(rangeBits)));
	}
	if (xs.size() > 65)
		return "floor 1 with more than 65 points";
	std::vector<bool> seen((size_t(1) << rangeBits) + 1, false);
	for (uint32_t x : xs) {
		if (seen[x])
			return "floor 1 with two points at the same place";
		seen[x] = true;
	}
	return nullptr;
}

char const* ReadResidue(TBitReader& bits, std::vector<TBook> const& books)
{
	if (bits.Read(16) > 2)
		return "unknown residue type";
	bits.Read(24); // begin
	bits.Read(24); // end
	bits.Read(24); // partition size less one
	uint32_t classifications = bits.Read(6) + 1;
	uint32_t classbook = bits.Read(8);
	if (classbook >= books.size())
		return "residue refers to a missing codebook";
	// Each classbook entry spells the classifications of its dimensions' partitions in base
	// classifications: a count of spellings past any entry count is no code at all.
	uint64_t spellings = 1;
	for (uint32_t d = 0; d < books[classbook].dimensions && spellings <= (1u << 24); ++d)
		spellings *= classifications;
	if (spellings > (1u << 24))
		return "residue classifications that its classbook cannot spell";
	uint32_t cascade[64];
	for (uint32_t c = 0; c < classifications; ++c) {
		uint32_t low = bits.Read(3);
		uint32_t high = bits.Read(1) ? bits.Read(5) : 0;
		cascade[c] = high << 3 | low;
	}
	for (uint32_t c = 0; c < classifications; ++c) {
		for (int pass = 0; pass < 8; ++pass) {
			if ((cascade[c] >> pass & 1) && bits.Read(8) >= books.size())
				return "residue refers to a missing codebook";
		}
	}
	return nullptr;
}

char const* ReadMapping(TBitReader& bits, int channels, uint32_t floors, uint32_t residues)
{
	if (bits.Read(16) != 0)
		return "unknown mapping type";
	uint32_t submaps = bits.Read(1) ? bits.Read(4) + 1 : 1;
	if (bits.Read(1)) {
		uint32_t steps = bits.Read(8) + 1;
		int width = ILog(uint32_t(channels - 1));
		for (uint32_t i = 0; i < steps; ++i) {
			uint32_t magnitude = bits.Read(width);
			uint32_t angle = bits.Read(width);
			if (magnitude == angle || magnitude >= uint32_t(channels) || angle >= uint32_t(channels))
				return "mapping couples channels that do not exist";
		}
	}
	if (bits.Read(2) != 0)
		return "mapping with reserved bits set";
	if (submaps > 1) {
		for (int c = 0; c < channels; ++c) {
			if (bits.Read(4) >= submaps)
				return "mapping refers to a missing submap";
		}
	}
	for (uint32_t i = 0; i < submaps; ++i) {
		bits.Read(8); // unused time configuration
		if (bits.Read(8) >= floors)
			return "mapping refers to a missing floor";
		if (bits.Read(8) >= residues)
			return "mapping refers to a missing residue";
	}
	return nullptr;
}

} // namespace

namespace vorbissetup {

char const* Check(uint8_t const* packet, size_t size, int channels)
{
	if (size < 7 || packet[0] != 5 || std::memcmp(packet + 1, "vorbis", 6) != 0)
		return "not a setup header";
	if (channels < 1 || channels > 255)
		return "no channels";
	TBitReader bits(packet + 7, size - 7);
	char const* wrong = nullptr;

	std::vector<TBook> books(bits.Read(8) + 1);
	for (TBook& book : books) {
		if ((wrong = ReadCodebook(bits, book)))
			return wrong;
	}
	uint32_t times = bits.Read(6) + 1;
	for (uint32_t i = 0; i < times; ++i) {
		if (bits.Read(16) != 0)
			return "unknown time domain type";
	}
	uint32_t floors = bits.Read(6) + 1;
	for (uint32_t i = 0; i < floors; ++i) {
		if ((wrong = ReadFloor(bits, uint32_t(books.size()))))
			return wrong;
	}
	uint32_t residues = bits.Read(6) + 1;
	for (uint32_t i = 0; i < residues; ++i) {
		if ((wrong = ReadResidue(bits, books)))
			return wrong;
	}
	uint32_t mappings = bits.Read(6) + 1;
	for (uint32_t i = 0; i < mappings; ++i) {
		if ((wrong = ReadMapping(bits, channels, floors, residues)))
			return wrong;
	}
	uint32_t modes = bits.Read(6) + 1;
	for (uint32_t i = 0; i < modes; ++i) {
		bits.Read(1); // block flag
		if (bits.Read(16) != 0 || bits.Read(16) != 0)
			return "mode with an unknown window or transform";
		if (bits.Read(8) >= mappings)
			return "mode refers to a missing mapping";
	}
	if (bits.Read(1) != 1 || bits.Short())
		return "cut short";
	return nullptr;
}

} // namespace vorbissetup
