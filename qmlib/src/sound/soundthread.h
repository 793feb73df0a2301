#pragma once

#include "base/thread.h"

class TSoundManager;

// The sound thread: runs the manager's servicing pass, then sleeps until the manager says
// the next pass is due (a stream's buffer about to be played out) or until it is woken (a
// stream started or resumed, or the thread is being stopped). With nothing playing it sleeps
// until woken. It serves the manager that made it, which stops it before anything the pass
// uses goes away.
class SoundThread : public TThread {
public:
	explicit SoundThread(TSoundManager* manager);
	~SoundThread() override;

protected:
	void Task(std::atomic<bool> const* stop) override;
	void StopRequested() override;

private:
	TSoundManager* mManager;
};
