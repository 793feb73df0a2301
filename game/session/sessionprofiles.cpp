/*
 * Keeps one registered function and calls it afresh on each get.
 */
#include "game/session/sessionprofiles.h"

namespace {

SessionProfiles::Source sSource = nullptr;

} // namespace

SessionProfiles* SessionProfiles::get()
{
	return sSource ? sSource() : nullptr;
}

void SessionProfiles::setSource(Source source)
{
	sSource = source;
}
