/*
 * Alternates the manager's servicing pass with its wait until stopped.
 */
#include "sound/soundthread.h"

#include "sound/soundmanager.h"

SoundThread::SoundThread(TSoundManager* manager) : mManager(manager)
{
}

SoundThread::~SoundThread()
{
	// Called here because the base destructor could no longer reach the StopRequested override.
	Stop();
}

void SoundThread::Task(std::atomic<bool> const* stop)
{
	while (!stop->load()) {
		mManager->InternalHandleNotifications(true);
		mManager->WaitForNextPass(stop);
	}
}

void SoundThread::StopRequested()
{
	mManager->WakeSoundThread();
}
