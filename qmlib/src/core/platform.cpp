/*
 * Builds and tears down the one platform object, and forwards its window, event, task and sound
 * calls to the platform data it owns. The constructor publishes the object and fills the
 * configuration; the destructor undoes this in a fixed order. Most other calls use the data
 * unchecked, so they need a platform made with non-null data.
 */
#include "core/platform.h"

#include "core/config.h"
#include "core/event.h"
#include "core/soundmanager.h"
#include "core/task.h"
#include "core/timesource.h"
#include "platform/computerid.h"
#include "platform/platformdata.h"

TPlatform* TPlatform::mPlatform = nullptr;

TPlatform::TPlatform(TPlatformData* data)
{
	mPlatform = this;
	SetConfig("memorymax", "100000000");
	SetConfig("texturememorymax", "100000000");
	if (data && data->mArguments.find(str("--stringtest")) != str::kNotFound)
		SetConfig("stringtest", "1");
	// Taken before the settings file is read, so it keeps the mode that was set up to this point.
	SetConfig("utf8modeinit", GetConfig(kUTF8Mode, ""));
	mData.reset(data);
	SetConfig(kComputerId, qmGetComputerId());
	ReadSettingsFile();
}

TPlatform::~TPlatform()
{
	if (mData) {
		// Tasks go first, while the sound manager, the data and mPlatform are still there for
		// their destructors to use.
		mData->mTasks.DestroyAll();
		delete mData->mSoundManager;
		mData->mSoundManager = nullptr;
	}
	mPlatform = nullptr;
	mData.reset();
	ClearConfig();
}

uint32_t TPlatform::Timer()
{
	uint64_t now = TTimeSource::Get().NowMicroseconds();
	uint64_t start = TPlatformData::mStartMicroseconds;
	// Whole milliseconds, rounded down: 2999 microseconds after the start gives 2.
	uint64_t ms = now >= start ? (now - start) / 1000 : 0;
	return ms > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(ms);
}

void TPlatform::GetEvent(TEvent* event)
{
	mData->GetEvent(event);
}

void TPlatform::Exit(int /*code*/)
{
	// Only raises a flag; the call returns to its caller and the exit code is ignored.
	mData->mQuit = true;
}

TTaskList* TPlatform::GetTaskList()
{
	return &mData->mTasks;
}

void TPlatform::AdoptTask(TTask* task)
{
	mData->mTasks.AdoptTask(task);
}

bool TPlatform::IsForeground() const
{
	return mData->mForeground;
}

bool TPlatform::IsFullscreen() const
{
	return mData->mFullscreen;
}

bool TPlatform::InitSound()
{
	// Repeated calls reuse the manager; until the first one GetSoundManager may return null.
	if (!mData->mSoundManager)
		mData->mSoundManager = new TSoundManager();
	return mData->mSoundManager->Init();
}

TSoundManager* TPlatform::GetSoundManager()
{
	return mData->mSoundManager;
}

void TPlatform::SetDisplay(unsigned width, unsigned height, bool fullScreen)
{
	mData->SetDisplay(width, height, fullScreen);
}

bool TPlatform::SetFullscreen(bool fullScreen)
{
	return mData->SetFullscreen(fullScreen);
}

void TPlatform::CreateApplicationWindow()
{
}
