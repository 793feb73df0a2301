#include "platform/soundmanagerdata.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include "sound/soundmanagermutex.h"
#include "platform/soundstreamdata.h"
#include "sound/soundstream.h"
#include "sound/soundthread.h"

namespace {

// Releases one list entry at a time, from the back: a stream's destruction may reach back
// into the lists (a sound that dies with it kills its other plays), which must find them in
// a consistent state.
void ReleaseAll(std::vector<std::shared_ptr<TSoundStream>>& list)
{
	while (!list.empty()) {
		std::shared_ptr<TSoundStream> last = std::move(list.back());
		list.pop_back();
		last.reset();
	}
}

} // namespace

TSoundManagerData::TSoundManagerData()
{
	ALCdevice* device = alcOpenDevice(nullptr);
	mDevice = device;
	if (device)
		mContext = alcCreateContext(device, nullptr);
	MakeCurrent();
}

TSoundManagerData::TSoundManagerData(TLoopback loopback) : mLoopback(true)
{
	auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
		alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
	ALCdevice* device = open ? open(nullptr) : nullptr;
	mDevice = device;
	if (device) {
		ALCint const attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
			ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT, ALC_FREQUENCY, loopback.mRate, 0};
		mContext = alcCreateContext(device, attributes);
	}
	MakeCurrent();
}

void TSoundManagerData::MakeCurrent()
{
	if (mContext)
		alcMakeContextCurrent(static_cast<ALCcontext*>(mContext));
	alGetError();
}

TSoundManagerData::~TSoundManagerData()
{
	{
		SoundManagerMutex::TLock lock;
		ReleaseAll(mDelayedStops);
		ReleaseAll(mStreams);
		// The context and device opened here are closed, whatever is current now.
		ALCcontext* context = static_cast<ALCcontext*>(mContext);
		if (context) {
			if (alcGetCurrentContext() == context)
				alcMakeContextCurrent(nullptr);
			alcDestroyContext(context);
		}
		if (mDevice)
			alcCloseDevice(static_cast<ALCdevice*>(mDevice));
		mContext = nullptr;
		mDevice = nullptr;
	}
}

bool TSoundManagerData::RenderLoopback(int16_t* out, uint32_t frames)
{
	if (!mLoopback || !mDevice || !mContext)
		return false;
	auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
		alcGetProcAddress(static_cast<ALCdevice*>(mDevice), "alcRenderSamplesSOFT"));
	if (!render)
		return false;
	SoundManagerMutex::TLock lock;
	render(static_cast<ALCdevice*>(mDevice), out, ALCsizei(frames));
	return true;
}

void TSoundManagerData::Register()
{
	TSoundBackEnd::SetFactories(
		[]() -> std::unique_ptr<TSoundBackEnd> { return std::make_unique<TSoundManagerData>(); },
		[]() -> std::unique_ptr<TSoundStreamBackEnd> {
			return std::make_unique<TSoundStreamData>();
		});
}
