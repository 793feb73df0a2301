#pragma once

#include <memory>

// A developer's scratch flag: the element engine raises it while its update runs, so that a
// breakpoint elsewhere can tell whether it was reached from inside that update. Nothing in
// the game reads it.
class DebugVars {
public:
	static DebugVars* instance();
	static void deleteInstance();

	bool getInElementEngineUpdate() const { return inElementEngineUpdate; }
	void setInElementEngineUpdate(bool on) { inElementEngineUpdate = on; }

private:
	DebugVars() = default;

	static std::unique_ptr<DebugVars> sInstance;

	bool inElementEngineUpdate = false;
};
