#pragma once

#include <map>
#include <memory>

#include "base/str.h"

class TSoundDataSource;
class TSoundDataSourceBuilder;

// Chooses a data-source builder for a sound name by its file-name extension. A name whose
// extension has no builder (or that has none) is probed: the first registered extension
// under which name + "." + extension exists wins, and its builder gets the name unchanged.
// Extensions compare exactly, case included.
//
// The map is filled at start-up, before any sound is got, and read on the main thread.
class TSoundDataSourceFactory {
public:
	// Sets the builder (not owned) for the extension, replacing an earlier one; null removes
	// the extension.
	static void Register(str extension, TSoundDataSourceBuilder* builder);
	// A source for the name, or an empty handle when no builder can make one.
	static std::shared_ptr<TSoundDataSource> Create(str name, bool stream);

	static inline std::map<str, TSoundDataSourceBuilder*> mBuilderMap;
};
