#include "sound/soundmanager.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "base/clock.h"
#include "sound/soundmanagermutex.h"
#include "sound/streamnotify.h"
#include "sound/soundbackend.h"
#include "sound/soundstream.h"
#include "sound/soundthread.h"

namespace {

void EraseFirst(std::vector<std::shared_ptr<TSoundStream>>& list, TSoundStream const* stream)
{
	auto it = std::find_if(list.begin(), list.end(),
		[stream](std::shared_ptr<TSoundStream> const& s) { return s.get() == stream; });
	if (it == list.end())
		return;
	// The entry is released after the list is consistent again: its destruction may come
	// back here.
	std::shared_ptr<TSoundStream> held = std::move(*it);
	list.erase(it);
	held.reset();
}

} // namespace

// The sound thread's sleep: a pass asked for by another thread, guarded by its own mutex,
// never held together with the sound lock.
struct TSoundManager::TWake {
	std::mutex mMutex;
	std::condition_variable mChanged;
	bool mAsked = false;
};

TSoundManager::TSoundManager() : TSoundManager(TSoundBackEnd::Create())
{
}

TSoundManager::TSoundManager(std::unique_ptr<TSoundBackEnd> data)
	: mData(std::move(data)), mWake(std::make_unique<TWake>()), mClock(std::make_unique<TClock>())
{
}

TSoundManager::~TSoundManager()
{
	// The thread goes first, so that no pass runs in a manager being taken apart; a pass in
	// progress completes.
	if (mData)
		mData->mThread.reset();
	mData.reset();
	mClock.reset();
}

bool TSoundManager::Init()
{
	if (mInitialized)
		return true;
	mData->mThread = std::make_unique<SoundThread>(this);
	mClock->Reset();
	mClock->Start();
	// Set before the thread starts, so that its first pass already services.
	mInitialized = true;
	mData->mThread->StartTask();
	return true;
}

bool TSoundManager::InitWithoutThread()
{
	if (mInitialized)
		return true;
	mClock->Reset();
	mClock->Start();
	mInitialized = true;
	return true;
}

uint32_t TSoundManager::GetTime() const
{
	return mClock->GetTime();
}

float TSoundManager::GetVolume(int32_t type)
{
	SoundManagerMutex::TLock lock;
	float volume = mData->mMasterVolume;
	auto it = mData->mTypeVolumes.find(type);
	if (it != mData->mTypeVolumes.end())
		volume *= it->second;
	return volume;
}

void TSoundManager::SetTypeVolume(int32_t type, float volume)
{
	{
		SoundManagerMutex::TLock lock;
		mData->mTypeVolumes[type] = volume;
	}
	UpdateAllVolumes();
}

void TSoundManager::SetVolume(float volume)
{
	{
		SoundManagerMutex::TLock lock;
		mData->mMasterVolume = volume;
	}
	UpdateAllVolumes();
}

void TSoundManager::UpdateAllVolumes()
{
	SoundManagerMutex::TLock lock;
	// By index, re-reading the size: a gain change cannot unregister a stream, but the list
	// is never walked with iterators that a nested change could invalidate.
	for (size_t i = 0; i < mData->mStreams.size(); ++i) {
		std::shared_ptr<TSoundStream> stream = mData->mStreams[i];
		SetStreamVolume(stream);
	}
}

void TSoundManager::SetStreamVolume(std::shared_ptr<TSoundStream> const& stream)
{
	if (!stream)
		return;
	SoundManagerMutex::TLock lock;
	float v = GetVolume(stream->GetType());
	// The gain is written twice, first a little nearer the middle of the range, then the
	// target itself.
	stream->SetVolume(v < 0.5f ? v + 0.05f : v - 0.05f);
	stream->SetVolume(v);
}

void TSoundManager::AppActivate(bool active)
{
	SoundManagerMutex::TLock lock;
	if (active == mActive)
		return;
	mActive = active;
	for (size_t i = 0; i < mData->mStreams.size(); ++i) {
		std::shared_ptr<TSoundStream> stream = mData->mStreams[i];
		stream->SystemPause(!active);
		if (active)
			UpdateAllVolumes();
	}
}

void TSoundManager::RegisterStream(TSoundStream* stream)
{
	if (!stream)
		return;
	SoundManagerMutex::TLock lock;
	mData->mStreams.push_back(stream->shared_from_this());
}

void TSoundManager::StopStream(std::shared_ptr<TSoundStream> const& stream)
{
	SoundManagerMutex::TLock lock;
	EraseFirst(mData->mStreams, stream.get());
	EraseFirst(mData->mDelayedStops, stream.get());
}

void TSoundManager::StopStreamDelayed(std::shared_ptr<TSoundStream> const& stream)
{
	SoundManagerMutex::TLock lock;
	auto& streams = mData->mStreams;
	auto it = std::find(streams.begin(), streams.end(), stream);
	if (it == streams.end())
		return;
	mData->mDelayedStops.push_back(*it);
	streams.erase(it);
}

void TSoundManager::HandleNotifications()
{
	SoundManagerMutex::TLock lock;
	std::vector<std::shared_ptr<TSoundStream>> released;
	released.swap(mData->mDelayedStops);
	while (!released.empty()) {
		std::shared_ptr<TSoundStream> last = std::move(released.back());
		released.pop_back();
		last.reset();
	}
}

void TSoundManager::InternalHandleNotifications(bool)
{
	if (!mInitialized)
		return;
	SoundManagerMutex::TLock lock;
	mPasses.fetch_add(1);
	auto& streams = mData->mStreams;
	size_t i = 0;
	while (i < streams.size()) {
		std::shared_ptr<TSoundStream> s = streams[i];
		s->Stream(false);
		if (!s->StreamComplete() || s->IsLooping()) {
			++i;
			continue;
		}
		// Played to its end: tell its sound, then let it go. The telling may release the
		// sound itself, which kills its other plays and so changes the list; entries are
		// therefore found again by value.
		if (std::shared_ptr<TStreamNotify> notify = s->GetNotify().lock()) {
			notify->StreamFinished(s.get());
			s->ClearNotify();
		}
		auto it = std::find(streams.begin(), streams.end(), s);
		if (it != streams.end()) {
			size_t at = size_t(it - streams.begin());
			streams.erase(it);
			if (at < i)
				--i;
		}
		s.reset();
	}
}

size_t TSoundManager::GetStreamCount()
{
	SoundManagerMutex::TLock lock;
	return mData->mStreams.size();
}

size_t TSoundManager::GetDelayedStopCount()
{
	SoundManagerMutex::TLock lock;
	return mData->mDelayedStops.size();
}

int32_t TSoundManager::MillisecondsToNextPass()
{
	SoundManagerMutex::TLock lock;
	if (!mInitialized)
		return -1;
	int32_t wait = -1;
	for (std::shared_ptr<TSoundStream> const& stream : mData->mStreams) {
		int32_t due = stream->MillisecondsToRefill();
		if (due >= 0 && (wait < 0 || due < wait))
			wait = due;
	}
	if (wait < 0)
		return -1;
	return std::clamp(wait, kMinPassWaitMs, kMaxPassWaitMs);
}

void TSoundManager::WaitForNextPass(std::atomic<bool> const* stop)
{
	// Read before taking the wake mutex: the sound lock is never held under it.
	int32_t wait = MillisecondsToNextPass();
	std::unique_lock<std::mutex> lock(mWake->mMutex);
	auto woken = [this, stop] { return mWake->mAsked || stop->load(); };
	if (wait < 0)
		mWake->mChanged.wait(lock, woken);
	else
		mWake->mChanged.wait_for(lock, std::chrono::milliseconds(wait), woken);
	mWake->mAsked = false;
}

void TSoundManager::WakeSoundThread()
{
	{
		std::lock_guard<std::mutex> lock(mWake->mMutex);
		mWake->mAsked = true;
	}
	mWake->mChanged.notify_one();
}
