#include "online/gamestate.h"

#include "online/gamestatehandler.h"
#include "app/platform.h"

std::unique_ptr<TGameState> TGameState::sInstance;

TGameState* TGameState::GetInstance()
{
	if (!sInstance && TPlatform::GetInstance())
		sInstance.reset(new TGameState());
	return sInstance.get();
}

void TGameState::DeleteInstance()
{
	sInstance.reset();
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
