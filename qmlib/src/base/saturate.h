#pragma once

#include <cmath>
#include <cstdint>

// Saturating conversions of outside numbers (scripts, styles, files) to integers; NaN gives
// 0. Windows read their styles with them below the script layer; LuaBind's conversions are
// these.
inline int32_t SaturateToInt32(double value)
{
	if (std::isnan(value))
		return 0;
	if (value >= 2147483647.0)
		return INT32_MAX;
	if (value <= -2147483648.0)
		return INT32_MIN;
	return int32_t(value);
}

inline uint32_t SaturateToUInt32(double value)
{
	if (std::isnan(value) || value <= 0.0)
		return 0;
	if (value >= 4294967295.0)
		return 0xFFFFFFFFu;
	return uint32_t(value);
}
