#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "sound/sounddatasource.h"

// A sound decoded whole into memory, for short effects: decoded once, then only copied.
class TMemDataSource : public TSoundDataSource {
public:
	// The most PCM a source keeps in memory; a sound that claims more stays with its decoder.
	static constexpr uint64_t kMaxBytes = 256u * 1024u * 1024u;

	// Decodes the whole of source (at most kMaxBytes, cut to whole frames). A source that
	// delivers less than its raw length claims (a damaged file) is kept at what it
	// delivered; the source itself is not kept.
	explicit TMemDataSource(std::shared_ptr<TSoundDataSource> const& source);

	uint32_t Read(void* buffer, uint32_t position, uint32_t length) override;
	uint64_t GetRawLength() override { return mSize; }
	int32_t GetBitRate() override { return mRate; }
	int32_t GetChannels() override { return mChannels; }
	double GetSeconds() override { return mSeconds; }

private:
	std::vector<uint8_t> mBuffer;
	uint32_t mSize = 0;
	int32_t mChannels = 0;
	int32_t mRate = 0;
	double mSeconds = 0.0;
};
