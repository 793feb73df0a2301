/*
 * Keeps the shared list of running timers and advances them from a copy, so that callbacks can
 * change the real list during the walk. Timers added by a callback are not in the copy and first
 * advance in the next update.
 */
#include "toolkit/core/eggtimers.h"

#include "toolkit/core/eggtimer.h"
#include "toolkit/core/timer.h"

#include <algorithm>

namespace OvGUI {

std::unique_ptr<EggTimers> EggTimers::sInstance;

EggTimers* EggTimers::instance()
{
	if (!sInstance)
		sInstance.reset(new EggTimers());
	return sInstance.get();
}

void EggTimers::deleteInstance()
{
	sInstance.reset();
}

void EggTimers::addTimer(EggTimer* timer)
{
	entries.push_back(Entry{timer, nextSerial++});
}

void EggTimers::removeTimer(EggTimer* timer)
{
	std::erase_if(entries, [timer](Entry const& e) { return e.timer == timer; });
}

size_t EggTimers::countOf(EggTimer const* timer) const
{
	return size_t(std::count_if(entries.begin(), entries.end(),
		[timer](Entry const& e) { return e.timer == timer; }));
}

bool EggTimers::contains(uint64_t serial) const
{
	return std::any_of(entries.begin(), entries.end(),
		[serial](Entry const& e) { return e.serial == serial; });
}

void EggTimers::removeSerial(uint64_t serial)
{
	std::erase_if(entries, [serial](Entry const& e) { return e.serial == serial; });
}

void EggTimers::update()
{
	update(Timer::instance()->getDeltaT());
}

void EggTimers::update(double dt)
{
	// Serials, not pointers, identify the entries: a timer deleted by a callback is never
	// touched again, even if a new timer reuses its address.
	std::vector<Entry> snapshot = entries;
	for (Entry const& entry : snapshot) {
		if (!contains(entry.serial))
			continue;
		// Removal goes by serial because the callback may have restarted the timer: if entry 5
		// completes and its restart adds entry 6, only 5 goes.
		if (entry.timer->update(dt))
			removeSerial(entry.serial);
	}
}

} // namespace OvGUI
