#pragma once

// The sound system as the platform layer sees it: created and initialised by
// TPlatform::InitSound, told about activation changes and given a turn after every wait for
// system events, deleted by the platform's destructor. This implementation plays nothing; it
// only keeps its state so that the rest of the framework (and its tests) can run without an
// audio device.
class TSoundManager {
public:
	TSoundManager();
	virtual ~TSoundManager();

	TSoundManager(TSoundManager const&) = delete;
	TSoundManager& operator=(TSoundManager const&) = delete;

	// The first call starts the manager; later calls do nothing. Always true.
	bool Init();
	// Passes on the notifications of finished and follow-on streams.
	void HandleNotifications();
	// Pauses (false) or resumes (true) every stream, only when the state changes.
	void AppActivate(bool active);

	bool IsInitialised() const { return mInitialised; }
	bool IsActive() const { return mActive; }

private:
	bool mInitialised = false;
	bool mActive = true;
};
