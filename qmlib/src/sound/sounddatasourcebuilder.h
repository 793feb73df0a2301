#pragma once

#include <memory>

#include "base/str.h"

class TSoundDataSource;

// Makes sound data sources for one kind of sound file; registered with the factory under
// the file-name extension it reads.
class TSoundDataSourceBuilder {
public:
	TSoundDataSourceBuilder() = default;
	virtual ~TSoundDataSourceBuilder();
	TSoundDataSourceBuilder(TSoundDataSourceBuilder const&) = delete;
	TSoundDataSourceBuilder& operator=(TSoundDataSourceBuilder const&) = delete;

	// A source for the logical name, or an empty handle. With stream the sound is decoded
	// from its file while it plays; without it the file is read into memory first.
	virtual std::shared_ptr<TSoundDataSource> Create(str name, bool stream) = 0;
};
