#pragma once

#include "base/animtask.h"

namespace OvGUI {

class OvGame;

// The host window's frame task: due 16 ms after the start of the previous run (32 ms at the
// low rate), on the platform timer. Periods missed while the game was busy are dropped, not
// made up, so a stall gives one update afterwards.
class TUpdateGameTask : public TAnimTask {
public:
	static constexpr int kNormalPeriod = 16;
	static constexpr int kLowPeriod = 32;

	explicit TUpdateGameTask(OvGame* game);

	bool Animate() override;

	// Setting the period the task already has leaves the next due time alone.
	void setNormalFrameRate();
	void setLowFrameRate();
	bool isNormalFrameRate() const { return period == kNormalPeriod; }
	bool isLowFrameRate() const { return period == kLowPeriod; }
	int getPeriod() const { return period; }

private:
	OvGame* game; // not owned
	int period = kNormalPeriod;
};

} // namespace OvGUI
