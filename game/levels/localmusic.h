#pragma once

#include "toolkit/geometry/vector2d.h"

// An area-music zone of a level: while the camera is inside, the zone requests its song from
// the game's music (MusicRequests). The request starts when the point enters the inner
// rectangle and ends only when it leaves the outer one (normally the inner one grown by 100),
// so the music does not flicker at the area's edge. The level owns its zones.
class LocalMusic {
public:
	LocalMusic(double innerX1, double innerY1, double innerX2, double innerY2, double outerX1,
		double outerY1, double outerX2, double outerY2, int songId, int priority);
	LocalMusic(LocalMusic const&) = delete;
	LocalMusic& operator=(LocalMusic const&) = delete;
	// Withdraws nothing: the level stops a zone before it goes.
	~LocalMusic() = default;

	// Requests the song when the point is inside the inner rectangle (bounds included) and no
	// request is held; withdraws it when the point is outside the outer one.
	void update(OvGUI::Vector2d point);
	// Withdraws the request if one is held.
	void stop();

	// -1 while no request is held.
	int getRequestId() const { return requestId; }
	int getSongId() const { return songId; }
	int getPriority() const { return priority; }

private:
	double innerX1, innerY1, innerX2, innerY2;
	double outerX1, outerY1, outerX2, outerY2;
	int songId;
	int priority;
	int requestId = -1;
};
