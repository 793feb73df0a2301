/*
 * Works out a marker's box from its position and size.
 */
#include "game/levels/markerelement.h"

#include <algorithm>

#include "base/saturate.h"

int MarkerElement::getExtentX1()
{
	// With x at 100.5 and a width of 14, the edges are 93 and 107.
	return SaturateToInt32(pos.x - getWidth() / 2);
}

int MarkerElement::getExtentX2()
{
	return SaturateToInt32(pos.x + getWidth() / 2);
}

int MarkerElement::getExtentY1()
{
	return SaturateToInt32(pos.y - getHeight() / 2);
}

int MarkerElement::getExtentY2()
{
	return SaturateToInt32(pos.y + getHeight() / 2);
}

double MarkerElement::getBiggerDim()
{
	return std::max(getWidth(), getHeight());
}
