#pragma once

#include <atomic>
#include <memory>

struct TThreadData;

// An abstract worker thread that runs Task until it is asked to stop.
//
// The thread runs code of the most derived class, so a subclass must stop it before its own
// members go away: every subclass destructor calls Stop() first. The base destructor calls it
// too, for threads whose subclass owns nothing the task uses.
class TThread {
public:
	TThread();
	virtual ~TThread();
	TThread(TThread const&) = delete;
	TThread& operator=(TThread const&) = delete;

	// Starts the thread running Task. A thread starts at most once; when the system cannot
	// create the thread the object counts as not started.
	void StartTask();
	// Sets the stop flag and waits for Task to return. Does nothing when the thread never
	// started or has already been stopped; may be called any number of times.
	void Stop();
	// True from a successful StartTask until Stop, called by another thread, has joined it.
	bool IsRunning() const;

protected:
	// The work. It must return soon after *stop becomes true.
	virtual void Task(std::atomic<bool> const* stop) = 0;
	// Called by Stop from another thread once the stop flag is set, before it waits for the
	// task: a task that blocks between rounds wakes itself here.
	virtual void StopRequested() {}

private:
	static void ThreadProc(TThread* thread, std::shared_ptr<std::atomic<bool>> stop);

	std::unique_ptr<TThreadData> mData;
};
