#pragma once

#include "base/thread.h"

class TSoundManager;

// The sound thread: runs the manager's servicing pass over and over, 200 microseconds
// apart, until it is stopped. It serves the manager that made it, which stops it before
// anything the pass uses goes away.
class SoundThread : public TThread {
public:
	explicit SoundThread(TSoundManager* manager);
	~SoundThread() override;

protected:
	void Task(std::atomic<bool> const* stop) override;

private:
	TSoundManager* mManager;
};
