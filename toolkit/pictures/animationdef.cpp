/*
 * Stores the frames of an animation and works out how one looks at a given moment. The addFrame
 * overloads taking a name or a pair pass on to the one that builds the frame. normalizeTimes() has
 * to run after the last frame is added, because getRealFrameTime() and getCurrentVars() multiply
 * the total time by the shares it computes.
 */
#include "toolkit/pictures/animationdef.h"

#include "toolkit/pictures/imagemapcellpair.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/files/utils.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace OvGUI {

namespace {

// A double as a float, held to the float range (NaN gives 0): converting a value outside the
// range is undefined, and a frame time of almost nothing makes the blend fraction huge.
float toFloat(double v)
{
	// NaN is handled first because clamp's comparisons are all false for it and would let it
	// through.
	if (std::isnan(v))
		return 0.0f;
	double const most = std::numeric_limits<float>::max();
	return float(std::clamp(v, -most, most));
}

} // namespace

AnimationDef::AnimationDef() = default;

AnimationDef::~AnimationDef() = default;

void AnimationDef::addFrame(ImageMap* map, int cell, double time, bool flipX, bool flipY,
                            int offsetX, int offsetY, float angle, float scale, bool interpolate,
                            int framePriority)
{
	auto frame = std::make_unique<AnimationFrame>();
	frame->imageMap = map;
	frame->cell = cell;
	frame->time = time;
	frame->timeFraction = time;
	frame->flipX = flipX;
	frame->flipY = flipY;
	frame->offsetX = offsetX;
	frame->offsetY = offsetY;
	frame->angle = angle;
	frame->scale = scale;
	frame->interpolate = interpolate;
	frame->priority = framePriority;
	frames.push_back(std::move(frame));
}

void AnimationDef::addFrame(str cellName, double time, bool flipX, bool flipY, int offsetX,
                            int offsetY, float angle, float scale, bool interpolate,
                            int framePriority)
{
	addFrame(ImageMaps::instance()->getCell(cellName), time, flipX, flipY, offsetX, offsetY,
	         angle, scale, interpolate, framePriority);
}

void AnimationDef::addFrame(ImageMapCellPair* pair, double time, bool flipX, bool flipY,
                            int offsetX, int offsetY, float angle, float scale, bool interpolate,
                            int framePriority)
{
	// A frame dropped here leaves no gap: its weight is missing from the sum too, so the remaining
	// frames share the whole duration. Returning early also keeps frames.back() below meaning the
	// frame just added.
	if (!pair)
		return;
	addFrame(pair->getImageMap(), pair->getCellIndex(), time, flipX, flipY, offsetX, offsetY,
	         angle, scale, interpolate, framePriority);
	frames.back()->cellPair = pair;
}

void AnimationDef::normalizeTimes()
{
	// Weights 1, 1 and 2 sum to 4 and give shares 0.25, 0.25 and 0.5; a total time of 2 seconds
	// then shows the frames for 0.5, 0.5 and 1 second.
	double sum = 0.0;
	for (auto const& frame : frames)
		sum += frame->time;
	// Weights of zero (or damaged ones) would divide by zero and make every frame time NaN;
	// equal shares keep the animation playing.
	bool const equalShares = !(sum > 0.0) || !std::isfinite(sum);
	for (auto& frame : frames)
		frame->timeFraction = equalShares ? 1.0 / double(frames.size()) : frame->time / sum;
}

double AnimationDef::getRealFrameTime(int i) const
{
	AnimationFrame const* frame = getFrame(i);
	return frame ? totalTime * frame->timeFraction : 0.0;
}

AnimationFrame* AnimationDef::getFrame(int i) const
{
	// A negative index must be refused before the cast to size_t turns it into a huge one.
	if (i < 0 || i >= int(frames.size()))
		return nullptr;
	return frames[size_t(i)].get();
}

ImageMap* AnimationDef::getImageMap(int i) const
{
	AnimationFrame const* frame = getFrame(i);
	return frame ? frame->imageMap : nullptr;
}

bool AnimationDef::sameTimingAs(AnimationDef const* other) const
{
	// Durations are compared exactly, without a tolerance.
	return other && totalTime == other->totalTime && looping == other->looping &&
	       frames.size() == other->frames.size();
}

void AnimationDef::getCurrentVars(int i, float timeIntoFrame, bool& flipX, bool& flipY,
                                  float& scale, float& angle, Vector2d& offset) const
{
	AnimationFrame const* frame = getFrame(i);
	if (!frame)
		return;
	// These plain values are the whole answer for a frame that does not interpolate. The flips are
	// never blended and switch only with the frame.
	flipX = frame->flipX;
	flipY = frame->flipY;
	scale = frame->scale;
	angle = frame->angle;
	offset = Vector2d(frame->offsetX, frame->offsetY);
	if (!frame->interpolate)
		return;

	int const last = int(frames.size()) - 1;
	// With 4 frames, frame 3 blends towards (3 + 1) % 4 = 0 when looping, else towards min(4, 3) =
	// 3, itself, which holds it still.
	int next = looping ? (i + 1) % int(frames.size()) : std::min(i + 1, last);
	AnimationFrame const& to = *frames[size_t(next)];
	double const frameTime = totalTime * frame->timeFraction;
	// A frame without time is over as soon as it starts.
	float const t = frameTime > 0.0 ? toFloat(timeIntoFrame / frameTime) : 1.0f;
	offset = Vector2d(roundToInt(to.offsetX * t + frame->offsetX * (1.0f - t)),
	                  roundToInt(to.offsetY * t + frame->offsetY * (1.0f - t)));
	// Angles blend as plain numbers, not along the shorter turn: halfway from 350 to 10 is 180.
	angle = (1.0f - t) * frame->angle + t * to.angle;
	scale = (1.0f - t) * frame->scale + t * to.scale;
}

} // namespace OvGUI
