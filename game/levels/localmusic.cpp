/*
 * Turns a moving point into at most one held music request per zone, with requestId carrying the
 * state between updates.
 */
#include "game/levels/localmusic.h"

#include "game/levels/musicrequests.h"

LocalMusic::LocalMusic(double ix1, double iy1, double ix2, double iy2, double ox1, double oy1,
	double ox2, double oy2, int song, int prio)
	: innerX1(ix1), innerY1(iy1), innerX2(ix2), innerY2(iy2), outerX1(ox1), outerY1(oy1),
	  outerX2(ox2), outerY2(oy2), songId(song), priority(prio)
{
}

void LocalMusic::update(OvGUI::Vector2d point)
{
	double const x = point.x;
	double const y = point.y;
	if (requestId == -1) {
		// Without a registered player, or when the request is refused, requestId stays -1 and the
		// next update in here asks again.
		if (x >= innerX1 && x <= innerX2 && y >= innerY1 && y <= innerY2)
			if (MusicRequests* music = MusicRequests::get())
				requestId = music->addMusic(songId, priority, false);
	} else if (x < outerX1 || x > outerX2 || y < outerY1 || y > outerY2) {
		stop();
	}
}

void LocalMusic::stop()
{
	if (requestId == -1)
		return;
	if (MusicRequests* music = MusicRequests::get())
		music->removeMusic(requestId);
	requestId = -1;
}
