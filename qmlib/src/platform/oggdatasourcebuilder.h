#pragma once

#include "sound/sounddatasourcebuilder.h"

// Makes Ogg Vorbis sources and chooses how a sound is held: decoded from its file while it
// plays (stream), decoded whole into memory (in-memory sounds under two seconds, or any
// in-memory sound when the setting "keepogguncompressed" is a non-zero integer), or kept as
// a compressed image and decoded while it plays (the other in-memory sounds).
class TOggDataSourceBuilder : public TSoundDataSourceBuilder {
public:
	// In-memory sounds shorter than this are decoded whole.
	static constexpr double kDecodeWholeBelowSeconds = 2.0;

	std::shared_ptr<TSoundDataSource> Create(str name, bool stream) override;
};
