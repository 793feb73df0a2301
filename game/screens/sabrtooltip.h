#pragma once

#include "toolkit/tooltip.h"

// STAND-IN until the game's own tooltip look is built: the toolkit tooltip unchanged.
class SabrTooltip : public OvGUI::Tooltip {
public:
	SabrTooltip() = default;
};
