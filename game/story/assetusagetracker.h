#pragma once

#include <memory>

// Where a developer's build would count which assets a session used. The shut-down makes
// it after the main loop has ended, asks it for its results and deletes it; the release
// game counts nothing, so the results are empty and nothing is written.
class AssetUsageTracker {
public:
	static AssetUsageTracker* instance();
	static void deleteInstance();

	// Writes nothing: no file is made or touched.
	void writeResults() {}

private:
	AssetUsageTracker() = default;

	static std::unique_ptr<AssetUsageTracker> sInstance;
};
