#include "base/mutex.h"
#include "base/thread.h"
#include "support/poll.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

void WaitFor(std::atomic<bool> const& flag)
{
	while (!flag.load())
		std::this_thread::yield();
}

// True once the thread (a kernel thread id of this process) sleeps in the kernel: blocked on a
// lock it waits for.
bool ThreadIsBlocked(pid_t thread)
{
	std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/stat");
	std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	size_t close = stat.rfind(')');
	return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'S';
}

TEST(Mutex, RelocksOnOneThreadAndExcludesOthersUntilFullyReleased)
{
	TMutex mutex;
	ASSERT_TRUE(mutex.Lock());
	ASSERT_TRUE(mutex.Lock(1));

	std::atomic<bool> trying{false};
	std::atomic<bool> acquired{false};
	std::atomic<bool> released{false};
	std::atomic<pid_t> otherThread{0};
	bool releasedWhenAcquired = false;
	std::thread other([&] {
		otherThread = pid_t(syscall(SYS_gettid));
		trying = true;
		mutex.Lock();
		releasedWhenAcquired = released.load();
		acquired = true;
		mutex.Unlock();
	});

	WaitFor(trying);
	mutex.Unlock();
	// Once the other thread sleeps in its Lock, it has had its chance to slip in while one
	// level is still held.
	testpoll::Poll([&] { return acquired.load() || ThreadIsBlocked(otherThread); },
		std::chrono::milliseconds(1));
	EXPECT_FALSE(acquired.load());
	released = true;
	mutex.Unlock();
	other.join();
	EXPECT_TRUE(acquired.load());
	EXPECT_TRUE(releasedWhenAcquired);

	// Free again: this thread can take it.
	EXPECT_TRUE(mutex.Lock());
	mutex.Unlock();
}

TEST(Mutex, GuardsSharedDataBetweenThreads)
{
	TMutex mutex;
	int64_t counter = 0;
	auto work = [&] {
		for (int32_t i = 0; i < 20000; ++i) {
			mutex.Lock();
			mutex.Lock();
			int64_t seen = counter;
			std::this_thread::yield();
			counter = seen + 1;
			mutex.Unlock();
			mutex.Unlock();
		}
	};
	std::thread a(work);
	std::thread b(work);
	a.join();
	b.join();
	EXPECT_EQ(counter, 40000);
}

// Records what happened, in order, from any thread.
struct TJournal {
	void Add(std::string const& line)
	{
		std::lock_guard<std::mutex> lock(mMutex);
		mLines.push_back(line);
	}
	std::vector<std::string> Lines()
	{
		std::lock_guard<std::mutex> lock(mMutex);
		return mLines;
	}

	std::mutex mMutex;
	std::vector<std::string> mLines;
};

// A worker whose task uses a member of its own, so it must be stopped before that member
// goes away.
class TPollingThread : public TThread {
public:
	explicit TPollingThread(TJournal& journal) : mJournal(journal) {}
	~TPollingThread() override
	{
		Stop();
		mJournal.Add("subclass destroyed");
		mBuffer.clear();
	}

	std::atomic<bool> mEntered{false};
	std::atomic<int32_t> mRounds{0};
	bool mStopFromInside = false;

protected:
	void Task(std::atomic<bool> const* stop) override
	{
		mJournal.Add("task started");
		mEntered = true;
		if (mStopFromInside)
			Stop();
		while (!stop->load()) {
			mBuffer.push_back(mRounds.fetch_add(1));
			if (mBuffer.size() > 64)
				mBuffer.clear();
			std::this_thread::yield();
		}
		mJournal.Add("task returned");
	}

private:
	TJournal& mJournal;
	std::vector<int32_t> mBuffer;
};

TEST(Thread, NeverStartedThreadIsDestroyedAtOnce)
{
	TJournal journal;
	{
		TPollingThread thread(journal);
		EXPECT_FALSE(thread.IsRunning());
		thread.Stop();
		thread.Stop();
	}
	EXPECT_EQ(journal.Lines(), std::vector<std::string>{"subclass destroyed"});
}

TEST(Thread, StopEndsTheTaskAndIsIdempotent)
{
	TJournal journal;
	TPollingThread thread(journal);
	thread.StartTask();
	ASSERT_TRUE(thread.IsRunning());
	WaitFor(thread.mEntered);
	thread.Stop();
	EXPECT_FALSE(thread.IsRunning());
	EXPECT_EQ(journal.Lines(), (std::vector<std::string>{"task started", "task returned"}));

	int32_t rounds = thread.mRounds.load();
	thread.Stop();
	// Started at most once: a second start after the stop runs nothing.
	thread.StartTask();
	EXPECT_FALSE(thread.IsRunning());
	thread.Stop();
	EXPECT_EQ(thread.mRounds.load(), rounds);
	EXPECT_EQ(journal.Lines().size(), 2u);
}

TEST(Thread, DestructorStopsTheTaskBeforeTheSubclassGoesAway)
{
	TJournal journal;
	{
		TPollingThread thread(journal);
		thread.StartTask();
		thread.StartTask();
		WaitFor(thread.mEntered);
	}
	EXPECT_EQ(journal.Lines(),
		(std::vector<std::string>{"task started", "task returned", "subclass destroyed"}));
}

// Its task touches nothing of the object, so the base destructor may be the one to stop it,
// provided the task has been entered: until then the thread still has to look Task up in an
// object whose subclass part may be gone.
std::atomic<bool> gBareEntered{false};
std::atomic<int32_t> gBareReturned{0};

class TBareThread : public TThread {
protected:
	void Task(std::atomic<bool> const* stop) override
	{
		gBareEntered = true;
		while (!stop->load())
			std::this_thread::yield();
		++gBareReturned;
	}
};

TEST(Thread, BaseDestructorStopsASubclassThatOwnsNothing)
{
	gBareEntered = false;
	gBareReturned = 0;
	{
		TBareThread thread;
		thread.StartTask();
		WaitFor(gBareEntered);
	}
	EXPECT_EQ(gBareReturned.load(), 1);
}

TEST(Thread, StopFromInsideTheTaskEndsItWithoutDeadlock)
{
	TJournal journal;
	{
		TPollingThread thread(journal);
		thread.mStopFromInside = true;
		thread.StartTask();
		WaitFor(thread.mEntered);
		// The task ends by itself; the owner's Stop joins it.
		while (journal.Lines().size() < 2)
			std::this_thread::yield();
		EXPECT_TRUE(thread.IsRunning());
	}
	EXPECT_EQ(journal.Lines(),
		(std::vector<std::string>{"task started", "task returned", "subclass destroyed"}));
}

} // namespace
