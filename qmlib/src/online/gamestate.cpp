#include "online/gamestate.h"

#include "online/gamestatehandler.h"
#include "app/platform.h"

TGameState* TGameState::sInstance = nullptr;

TGameState* TGameState::GetInstance()
{
	if (!sInstance && TPlatform::GetInstance())
		sInstance = new TGameState();
	return sInstance;
}

void TGameState::DeleteInstance()
{
	delete sInstance;
	sInstance = nullptr;
}

void TGameState::RegisterHandler(TGameStateHandler* handler)
{
	if (handler)
		mHandlers.emplace_back(handler);
}

TGameStateHandler* TGameState::GetHandler(size_t index) const
{
	return index < mHandlers.size() ? mHandlers[index].get() : nullptr;
}

void TGameState::SetState(str key, str value)
{
	mState[key] = value;
	for (auto const& handler : mHandlers)
		handler->OnSetState(key, value);
}

str TGameState::GetState(str key) const
{
	auto it = mState.find(key);
	return it != mState.end() ? it->second : str();
}
