#include "base/thread.h"

#include "base/debug.h"

#include <system_error>
#include <thread>

struct TThreadData {
	// Shared with the running thread procedure, which keeps it alive while Task runs.
	std::shared_ptr<std::atomic<bool>> mStop = std::make_shared<std::atomic<bool>>(false);
	std::thread mThread;
	bool mStarted = false;
};

namespace {
// The TThread whose Task runs on this thread, so that Stop can tell when the task asks for
// its own end without touching the thread handle, which the owner may still be writing.
thread_local TThread* tCurrentThread = nullptr;
} // namespace

TThread::TThread() : mData(std::make_unique<TThreadData>())
{
}

TThread::~TThread()
{
	Stop();
}

void TThread::ThreadProc(TThread* thread, std::shared_ptr<std::atomic<bool>> stop)
{
	tCurrentThread = thread;
	thread->Task(stop.get());
	tCurrentThread = nullptr;
}

void TThread::StartTask()
{
	if (mData->mStarted)
		return;
	try {
		mData->mThread = std::thread(&TThread::ThreadProc, this, mData->mStop);
	} catch (std::system_error const& error) {
		WriteDbgError("TThread: cannot start a thread: %s", error.what());
		return;
	}
	mData->mStarted = true;
}

void TThread::Stop()
{
	// Asked from inside Task: the flag ends the loop, and the owner joins later.
	if (tCurrentThread == this) {
		mData->mStop->store(true);
		return;
	}
	if (!mData->mThread.joinable())
		return;
	mData->mStop->store(true);
	StopRequested();
	mData->mThread.join();
}

bool TThread::IsRunning() const
{
	return mData->mThread.joinable();
}
