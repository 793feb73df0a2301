/*
 * Runs the clock of a playing animation and picks the frame to show. Each update() adds the scaled
 * frame delta, wraps or ends at the total time, then walks forward over the frame durations. The
 * getters read the frame this leaves from the definition, so they are only as current as the last
 * update().
 */
#include "toolkit/pictures/animation.h"

#include "toolkit/pictures/animationdef.h"
#include "toolkit/core/listener.h"
#include "toolkit/core/timer.h"

#include <algorithm>

namespace OvGUI {

Animation::Animation(Listener* l, AnimationDef* def, double speed)
	: definition(def), listener(l), speedMult(speed)
{
}

void Animation::finish()
{
	// A finished animation that is updated again reaches this point each time; the flag, set
	// before the call, keeps the listener from hearing twice.
	if (done)
		return;
	done = true;
	if (listener)
		listener->animationDone(this);
}

void Animation::update()
{
	int const frameCount = definition ? definition->getNumFrames() : 0;
	if (frameCount == 0) {
		// Nothing to show: report the end once, as a finished animation would.
		firstUpdate = false;
		finish();
		return;
	}

	if (firstUpdate)
		firstUpdate = false;
	else
		timePosition += speedMult * Timer::instance()->getDeltaT();

	double const totalTime = definition->getTime();
	if (timePosition >= totalTime) {
		if (definition->getLooping()) {
			// One length comes off per update: 1.25 in a 1.0 second loop becomes 0.25, and the
			// walk below starts over from frame 0.
			timePosition -= totalTime;
			frame = 0;
			frameStartTime = 0.0;
		} else {
			timePosition = totalTime;
			finish();
		}
	}

	int const last = frameCount - 1;
	if (done) {
		frame = last;
		return;
	}
	// With frames of 0.5 seconds and a time of 1.2, frames 0 and 1 end at 0.5 and 1.0 and are
	// passed; frame 2 ends at 1.5 and stays.
	for (int i = 0; i < kMaxFrameSkip; ++i) {
		frame = std::clamp(frame, 0, last);
		double const end = frameStartTime + definition->getRealFrameTime(frame);
		if (timePosition < end)
			break;
		frame += 1;
		frameStartTime = end;
	}
	frame = std::clamp(frame, 0, last);
}

ImageMap* Animation::getImageMap() const
{
	return definition ? definition->getImageMap(frame) : nullptr;
}

int Animation::getCellNum() const
{
	AnimationFrame const* f = definition ? definition->getFrame(frame) : nullptr;
	return f ? f->cell : 0;
}

bool Animation::getFlipX() const
{
	AnimationFrame const* f = definition ? definition->getFrame(frame) : nullptr;
	return f && f->flipX;
}

bool Animation::getFlipY() const
{
	AnimationFrame const* f = definition ? definition->getFrame(frame) : nullptr;
	return f && f->flipY;
}

int Animation::getPriority() const
{
	if (!definition)
		return 0;
	AnimationFrame const* f = definition->getFrame(frame);
	if (f && f->priority != -1)
		return f->priority;
	return definition->getPriority();
}

// Without a definition the outputs keep the caller's values, so the caller must initialise them.
void Animation::getCurrentVars(bool& flipX, bool& flipY, float& scale, float& angle,
                               Vector2d& offset) const
{
	if (definition)
		definition->getCurrentVars(frame, float(timePosition - frameStartTime), flipX, flipY,
		                           scale, angle, offset);
}

bool Animation::matchTimingWith(Animation const* other)
{
	if (!other || !definition || !definition->sameTimingAs(other->definition))
		return false;
	// The values travel together: update() walks forward from frame and frameStartTime, so a new
	// time alone would not fit them.
	timePosition = other->timePosition;
	frame = other->frame;
	speedMult = other->speedMult;
	frameStartTime = other->frameStartTime;
	done = other->done;
	firstUpdate = other->firstUpdate;
	return true;
}

} // namespace OvGUI
