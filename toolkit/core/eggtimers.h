#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace OvGUI {

class EggTimer;

// The list of running egg timers (not owned), advanced once per frame by the manager.
//
// A completion callback may stop, restart or delete its own timer or any other: update()
// walks a snapshot of the entries and skips each one that left the list meanwhile, and only
// the entry that completed is removed (a restart adds a fresh entry that stays).
class EggTimers {
public:
	static EggTimers* instance();
	static void deleteInstance();

	// Appends an entry; a timer added twice advances twice per frame.
	void addTimer(EggTimer* timer);
	// Removes every entry of the timer.
	void removeTimer(EggTimer* timer);
	// Advances every entry by Timer::getDeltaT() and drops those that completed.
	void update();
	void update(double dt);

	size_t getCount() const { return entries.size(); }
	size_t countOf(EggTimer const* timer) const;

private:
	EggTimers() = default;

	struct Entry {
		EggTimer* timer; // not owned
		uint64_t serial;
	};
	bool contains(uint64_t serial) const;
	void removeSerial(uint64_t serial);

	static std::unique_ptr<EggTimers> sInstance;

	std::vector<Entry> entries;
	uint64_t nextSerial = 1;
};

} // namespace OvGUI
