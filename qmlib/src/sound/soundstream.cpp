/*
 * Drives one play: it takes the gain from the manager, passes the playing itself to the back end,
 * and holds the sound lock around each step that touches it. Init comes before Play and registers
 * the stream, which must already have a shared owner because the manager takes a handle from it.
 * Destruction reports to the notify target and unlinks the instance.
 */
#include "sound/soundstream.h"

#include <algorithm>
#include <cmath>

#include "app/platform.h"
#include "sound/soundinstance.h"
#include "sound/soundmanager.h"
#include "sound/soundmanagermutex.h"
#include "sound/streamnotify.h"
#include "sound/streamspooler.h"
#include "sound/soundbackend.h"

namespace {

float ClampGain(float volume)
{
	// Comparisons with NaN are false, so clamp would hand it through; 1.5 becomes 1, NaN becomes
	// 0.
	if (std::isnan(volume))
		return 0.0f;
	return std::clamp(volume, 0.0f, 1.0f);
}

} // namespace

TSoundStream::TSoundStream(TPlatform* platform, TStreamSpooler* spooler, bool loop, int32_t type,
	std::shared_ptr<TStreamNotify> const& notify)
	: mPlatform(platform), mSpooler(spooler), mNotify(notify), mType(type), mLoop(loop)
{
	SoundManagerMutex::TLock lock;
	mData = TSoundBackEnd::CreateStream();
}

TSoundStream::~TSoundStream()
{
	SoundManagerMutex::TLock lock;
	if (mSpooler) {
		mSpooler->Destroy();
		mSpooler = nullptr;
	}
	// StreamFinished looks the play up through GetInstance, so mInstance must still be linked at
	// this point.
	if (std::shared_ptr<TStreamNotify> notify = mNotify.lock())
		notify->StreamFinished(this);
	mNotify.reset();
	if (std::shared_ptr<TSoundInstance> instance = mInstance.lock()) {
		if (instance->GetStream() == this)
			instance->ClearStream();
	}
	mData.reset();
}

TSoundManager* TSoundStream::GetManager() const
{
	return mPlatform ? mPlatform->GetSoundManager() : nullptr;
}

bool TSoundStream::Init(int32_t rate, int32_t channels, int32_t bits, float unused)
{
	SoundManagerMutex::TLock lock;
	TSoundManager* manager = GetManager();
	// Without a registered device half nothing can be played.
	if (!manager || !manager->IsInitialised() || !mData)
		return false;
	bool ok = mData->Init(rate, channels, bits, unused, mSpooler, mLoop);
	if (ok)
		manager->RegisterStream(this);
	return ok;
}

void TSoundStream::Play(bool unused)
{
	SoundManagerMutex::TLock lock;
	TSoundManager* manager = GetManager();
	float gain = manager ? manager->GetVolume(mType) : 1.0f;
	if (!mData)
		return;
	mData->SetVolume(ClampGain(gain));
	mData->Play(unused);
	// A stream started while the application is inactive starts paused; AppActivate(true) resumes
	// it through the manager's list.
	if (manager && !manager->IsActive())
		SystemPause(true);
	// The sound thread may be asleep with nothing due: this stream is due from now on.
	if (manager)
		manager->WakeSoundThread();
}

bool TSoundStream::Stream(bool)
{
	SoundManagerMutex::TLock lock;
	return mData && mData->Stream();
}

bool TSoundStream::StreamComplete()
{
	SoundManagerMutex::TLock lock;
	return !mData || mData->IsComplete();
}

int32_t TSoundStream::MillisecondsToRefill()
{
	SoundManagerMutex::TLock lock;
	return mData ? mData->MillisecondsToRefill() : -1;
}

void TSoundStream::SystemPause(bool pause)
{
	SoundManagerMutex::TLock lock;
	// The back end is called only on a change, so a repeated pause or resume has no effect.
	if (pause == mSystemPaused)
		return;
	mSystemPaused = pause;
	if (!mData)
		return;
	if (pause) {
		mData->Pause();
		return;
	}
	mData->Resume();
	if (TSoundManager* manager = GetManager())
		manager->WakeSoundThread();
}

void TSoundStream::SetVolume(float volume)
{
	SoundManagerMutex::TLock lock;
	if (mData)
		mData->SetVolume(ClampGain(volume));
}

void TSoundStream::Kill(bool delayed)
{
	SoundManagerMutex::TLock lock;
	// Paused first, so that the sound stops at once even when the release is delayed.
	if (mData)
		mData->Pause();
	// A stream that no handle owns was never registered: there is nothing to stop.
	std::shared_ptr<TSoundStream> self = weak_from_this().lock();
	if (!self)
		return;
	if (TSoundManager* manager = GetManager()) {
		if (delayed)
			manager->StopStreamDelayed(self);
		else
			manager->StopStream(self);
	}
	// If this was the last handle, the destructor runs here, so no member may be touched
	// afterwards.
	self.reset();
}
