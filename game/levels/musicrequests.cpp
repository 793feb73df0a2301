/*
 * Keeps the one registered source and asks it for the player on each get.
 */
#include "game/levels/musicrequests.h"

namespace {

MusicRequests::Source sSource = nullptr;

} // namespace

MusicRequests* MusicRequests::get()
{
	return sSource ? sSource() : nullptr;
}

void MusicRequests::setSource(Source source)
{
	sSource = source;
}
