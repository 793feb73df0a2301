#include "sound/sound.h"

#include <vector>

#include "files/assetmanager.h"
#include "app/platform.h"
#include "sound/sounddata.h"
#include "sound/sounddatasource.h"
#include "sound/sounddatasourcefactory.h"
#include "sound/soundinstance.h"
#include "sound/soundmanager.h"
#include "sound/soundmanagermutex.h"
#include "sound/streamspooler.h"
#include "base/debug.h"
#include "sound/soundstream.h"

TSoundData::~TSoundData() = default;

void TSoundData::StreamFinished(TSoundStream* stream)
{
	SoundManagerMutex::TLock lock;
	// Keeps the sound alive through the call. The caller holds this data, so that even when
	// the last handle to the sound goes at the end of the call, nothing here is freed under
	// it.
	std::shared_ptr<TSound> keep = mOwner.lock();
	if (!stream)
		return;
	if (std::shared_ptr<TSoundInstance> instance = stream->GetInstance().lock())
		mInstances.erase(instance);
}

TSound::TSound() : mData(std::make_shared<TSoundData>())
{
}

TSound::~TSound()
{
	// The data's owner link already locks to nothing: the sound's last handle is gone.
	Kill();
	mData.reset();
}

std::shared_ptr<TSound> TSound::Get(str name, bool inMemory, int32_t group)
{
	if (name.length() == 0)
		return nullptr;
	uint32_t query = name.find('?');
	if (query != str::kNotFound) {
		uint32_t option = name.find(str("group="), 0, query);
		if (option != str::kNotFound)
			group = name.substr(option + 6).to_int();
		name = name.substr(0, int32_t(query));
	}

	str key = str::getFormatted("%s;%d;%d", name.c_str(), inMemory ? 1 : 0, int(group));
	if (std::shared_ptr<TSound> cached = InternalGet(key))
		return cached;

	std::shared_ptr<TSound> sound = InternalNew(key);
	sound->mData->mName = name;
	sound->mData->mGroup = group;
	// A file that is there but damaged or too large is named by its reader: one line.
	uint32_t const errorsBefore = DbgErrorCount();
	sound->mData->mSource = TSoundDataSourceFactory::Create(name, !inMemory);
	if (!sound->mData->mSource && DbgErrorCount() == errorsBefore)
		WriteDbgError("TSound::Get: No valid sound file found: %s", name.c_str());
	return sound;
}

std::shared_ptr<TSound> TSound::InternalGet(str key)
{
	TAssetManager* assets = TAssetManager::GetInstance();
	return assets ? assets->GetAssetAs<TSound>(key) : nullptr;
}

std::shared_ptr<TSound> TSound::InternalNew(str key)
{
	auto sound = std::make_shared<TSound>();
	if (TAssetManager* assets = TAssetManager::GetInstance())
		assets->AddAsset(key, sound);
	return sound;
}

std::shared_ptr<TSoundInstance> TSound::Play(bool loop)
{
	if (!mData) {
		WriteDbgWarning("Play of uninitialized sound");
		return nullptr;
	}
	if (!mData->mSource)
		return nullptr;
	TPlatform* platform = TPlatform::GetInstance();
	TSoundManager* manager = platform ? platform->GetSoundManager() : nullptr;
	if (!manager) {
		WriteDbgWarning("No Sound Manager");
		return nullptr;
	}

	std::shared_ptr<TSoundDataSource> source = mData->mSource;
	auto stream = std::make_shared<TSoundStream>(platform, new TStreamSpooler(source), loop,
		mData->mGroup, mData);
	std::shared_ptr<TSound> self = GetRef();
	auto instance = std::make_shared<TSoundInstance>(stream.get(), self);
	{
		// Held from the insertion to the instance link, so that the sound thread cannot end
		// the stream before the stream knows which play to forget.
		SoundManagerMutex::TLock lock;
		mData->mOwner = self;
		mData->mInstances.insert(instance);
		stream->Init(source->GetBitRate(), source->GetChannels(), 16, 2.0f);
		stream->Play(false);
		stream->SetInstance(instance);
		// From here the manager's list owns the stream. A stream that failed to initialise
		// is not registered and dies here: it tells the data, which forgets the play again.
		stream.reset();
	}
	return instance;
}

bool TSound::KillInstance(std::shared_ptr<TSoundInstance> const& instance)
{
	if (!instance)
		return false;
	SoundManagerMutex::TLock lock;
	if (mData)
		mData->mInstances.erase(instance);
	TSoundStream* stream = instance->GetStream();
	if (stream && mData) {
		std::shared_ptr<TStreamNotify> notify = stream->GetNotify().lock();
		if (notify.get() == static_cast<TStreamNotify*>(mData.get()))
			stream->Kill(false);
	}
	return true;
}

bool TSound::Kill()
{
	SoundManagerMutex::TLock lock;
	if (!mData)
		return false;
	// Taken out first: every kill changes the set.
	std::vector<std::shared_ptr<TSoundInstance>> plays(mData->mInstances.begin(),
		mData->mInstances.end());
	bool any = false;
	for (std::shared_ptr<TSoundInstance> const& play : plays)
		any = KillInstance(play) || any;
	return any;
}

float TSound::GetSoundLength()
{
	if (!mData || !mData->mSource)
		return 0.0f;
	return float(mData->mSource->GetSeconds());
}

str TSound::GetName()
{
	return mData ? mData->mName : str();
}

std::shared_ptr<TSound> TSound::GetRef()
{
	return std::static_pointer_cast<TSound>(weak_from_this().lock());
}

size_t TSound::GetInstanceCount()
{
	SoundManagerMutex::TLock lock;
	return mData ? mData->mInstances.size() : 0;
}
