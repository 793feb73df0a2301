#pragma once

#include <cstdint>

// A decoded sound: 16-bit signed little-endian PCM, interleaved by channel, readable at any
// byte position. Several plays of one sound share one source, each reading at its own
// position; sources guard their reading state themselves.
class TSoundDataSource {
public:
	TSoundDataSource() = default;
	virtual ~TSoundDataSource();
	TSoundDataSource(TSoundDataSource const&) = delete;
	TSoundDataSource& operator=(TSoundDataSource const&) = delete;

	// Copies up to length bytes of PCM starting at byte position into buffer; returns the
	// count delivered (0 at or past the end).
	virtual uint32_t Read(void* buffer, uint32_t position, uint32_t length) = 0;
	// Total PCM size in bytes.
	virtual uint64_t GetRawLength() = 0;
	// Sample rate in Hz.
	virtual int32_t GetBitRate() = 0;
	virtual int32_t GetChannels() = 0;
	// Length in seconds.
	virtual double GetSeconds() = 0;
};
