#pragma once

#include "base/str.h"

#include <memory>

// The name of a developer's debug file in the user folder. The game makes no instance of
// its own: the toolkit manager's shut-down deletes one if a debugging build made it.
class DebugFile {
public:
	static constexpr char kDefaultFileName[] = "user:debug.txt";

	static DebugFile* instance();
	// The instance, or null when none has been made.
	static DebugFile* getInstanceIfAny() { return sInstance.get(); }
	static void deleteInstance();

	str getFileName() const { return fileName; }

private:
	DebugFile() = default;

	static std::unique_ptr<DebugFile> sInstance;

	str fileName = kDefaultFileName;
};
