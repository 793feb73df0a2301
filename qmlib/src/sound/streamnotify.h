#pragma once

class TSoundStream;

// What a stream tells when it has ended: played to its end (on the sound thread, inside the
// servicing pass) or destroyed while still linked (on whichever thread released it). Called
// with SoundManagerMutex held.
class TStreamNotify {
public:
	TStreamNotify() = default;
	virtual ~TStreamNotify() = default;
	TStreamNotify(TStreamNotify const&) = delete;
	TStreamNotify& operator=(TStreamNotify const&) = delete;

	virtual void StreamFinished(TSoundStream* stream) = 0;
};
