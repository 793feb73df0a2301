#pragma once

#include "base/str.h"

// A listener of the game state: metrics handlers collect what the game stores there. The
// game state owns its handlers.
class TGameStateHandler {
public:
	virtual ~TGameStateHandler() = default;
	// The handler's class name.
	virtual char const* GetTypeName() const = 0;
	// A value was stored under the key.
	virtual void OnSetState(str /*key*/, str /*value*/) {}
};
