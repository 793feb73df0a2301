#include "sound/soundthread.h"

#include <chrono>
#include <thread>

#include "sound/soundmanager.h"

SoundThread::SoundThread(TSoundManager* manager) : mManager(manager)
{
}

SoundThread::~SoundThread()
{
	Stop();
}

void SoundThread::Task(std::atomic<bool> const* stop)
{
	while (!stop->load()) {
		mManager->InternalHandleNotifications(true);
		std::this_thread::sleep_for(std::chrono::microseconds(200));
	}
}
