/*
 * Moves a wave emitter through an endless cycle of single waves and stores the emitter in level
 * files. setUpNewWave draws a look, a speed and four points in time from the type; update advances
 * the clock, derives the alpha from those points and drifts the wave, and draw passes the result
 * to the type. The emitter's own position stays apart from the wave's, which is set from it only
 * when a wave begins. Only position, direction and radius are read back, so the wave's state is
 * always made anew.
 */
#include "game/levels/debugoverlays.h"
#include "game/objects/wavemakerelement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/saturate.h"
#include "game/objects/wavemakermanager.h"
#include "game/objects/wavemakertype.h"
#include "toolkit/files/binaryfile.h"
#include "toolkit/core/shapes.h"
#include "toolkit/core/timer.h"
#include "toolkit/files/utils.h"
#include "toolkit/files/xmlelement.h"

namespace {

constexpr double kRadiansPerDegree = 1.0 / 57.29577951307855;

// Toward zero, saturating; the half size is added in 64 bits and saturated too.
int waveTruncatedPlus(double v, int64_t add)
{
	// For v = -3.7 and add = -128 this gives -3 and then -131. A huge v is first cut to the int
	// range, so the 64-bit sum cannot overflow before the second cut.
	int64_t const t = SaturateToInt32(std::trunc(v));
	return SaturateToInt32(double(t + add));
}

// A step of length d in the direction of degrees, counter-clockwise on a screen whose y
// grows downwards.
OvGUI::Vector2d polar(double degrees, double d)
{
	double const a = degrees * kRadiansPerDegree;
	// At 270 degrees the sine is -1, so the step is (0, d): straight down the screen.
	return OvGUI::Vector2d(d * std::cos(a), -d * std::sin(a));
}

} // namespace

WaveMakerElement::WaveMakerElement(WaveMakerType* type) : type(type) {}

WaveMakerElement::~WaveMakerElement() = default;

void WaveMakerElement::setPos(OvGUI::Vector2d p)
{
	// An unchanged position skips the quadtree work. A wave already under way keeps its own place;
	// the new position counts from the next wave on.
	if (p == pos)
		return;
	pos = p;
	putInRightQuad();
}

int WaveMakerElement::getExtentX1()
{
	return waveTruncatedPlus(pos.x, -128);
}

int WaveMakerElement::getExtentX2()
{
	return waveTruncatedPlus(pos.x, 128);
}

int WaveMakerElement::getExtentY1()
{
	return waveTruncatedPlus(pos.y, -128);
}

int WaveMakerElement::getExtentY2()
{
	return waveTruncatedPlus(pos.y, 128);
}

void WaveMakerElement::update()
{
	update(OvGUI::Timer::instance()->getDeltaT());
}

void WaveMakerElement::update(double dt)
{
	if (!type)
		return;
	// The first wave is made here if initRandomTimeAndFade was not called before.
	if (drawerIndex == -1)
		setUpNewWave();
	time += dt;
	// The four times are points on the wave's clock, not durations. With 0.5, 1.1, 1.15 and 1.85,
	// time 0.8 gives alpha 0.3 / 0.6 = 0.5. Neither division can be by zero, because its branch is
	// entered only when the later point lies beyond the earlier one.
	if (time < fadeInTime) {
		alpha = 0;
	} else if (time < fullVisibleTime) {
		alpha = (time - fadeInTime) / (fullVisibleTime - fadeInTime);
	} else if (time < fadeOutTime) {
		alpha = 1;
	} else if (time < fullFadedTime) {
		alpha = 1 - (time - fadeOutTime) / (fullFadedTime - fadeOutTime);
	} else {
		// The clock restarts at 0 and time past the old wave's end is dropped, so the new wave
		// does not drift in this step as long as its fade-in lies ahead.
		setUpNewWave();
		alpha = 0;
	}
	alpha = std::clamp(alpha, 0.0, 1.0);
	// A wave drifts only once it has begun to show.
	if (time >= fadeInTime && waveSpeed > 0.1)
		wavePos += polar(emitDirection, waveSpeed * dt);
}

void WaveMakerElement::setUpNewWave()
{
	if (!type)
		return;
	drawerIndex = type->getRandomIndex();
	waveSpeed = type->getWaveSpeed(drawerIndex);
	time = 0;
	fadeInTime = type->getFadeInTimeInc(drawerIndex);
	// Each point adds a random span to the one before, which keeps the four in rising order as
	// long as the spans are positive.
	fullVisibleTime = fadeInTime + type->getFullVisibleTimeInc(drawerIndex);
	fadeOutTime = fullVisibleTime + type->getFadeOutTimeInc(drawerIndex);
	fullFadedTime = fadeOutTime + type->getFullFadedTimeInc(drawerIndex);
	wavePos = pos + polar(OvGUI::randomDouble(0, 360), emitRadius);
}

void WaveMakerElement::initRandomTimeAndFade()
{
	setUpNewWave();
	time = OvGUI::randomDouble(0, fullFadedTime);
	// Works out the alpha for the random time and adds one frame. The drift of the skipped time is
	// not made up: the wave still starts from the emit circle.
	update();
}

void WaveMakerElement::draw(OvGUI::Window* window)
{
	// Numbers read from a file may be anything: nothing is drawn at a point that is none.
	bool const finite = std::isfinite(wavePos.x) && std::isfinite(wavePos.y) &&
	                    std::isfinite(emitDirection);
	if (type && drawerIndex >= 0 && alpha > 0.01 && finite)
		type->draw(window, drawerIndex, wavePos, emitDirection, alpha);
	if (!DebugOverlays::instance()->getShowWaveMaker() || !finite)
		return;
	OvGUI::Shapes* shapes = OvGUI::Shapes::instance();
	shapes->drawCircleEdgeSprite(window, SaturateToInt32(pos.x), SaturateToInt32(pos.y),
	                             SaturateToInt32(emitRadius), 1, 1, 0, 1);
	OvGUI::Vector2d const end = pos + polar(emitDirection, 70);
	shapes->drawLineSprite(window, pos.x, pos.y, end.x, end.y, 0.5, 0.5, 0, 1);
}

void WaveMakerElement::readXML(OvGUI::XmlElement& xml)
{
	int x = 0, y = 0;
	xml.queryIntAttribute("x", x);
	xml.queryIntAttribute("y", y);
	setPos(OvGUI::Vector2d(x, y));
	xml.queryDoubleAttribute("emitdir", emitDirection);
	xml.queryDoubleAttribute("emitrad", emitRadius);
}

void WaveMakerElement::writeXML(OvGUI::XmlElement& xml)
{
	xml.setAttribute("type", WaveMakerManager::instance()->getIndexOfType(type));
	xml.setAttribute("x", OvGUI::roundToInt(pos.x));
	xml.setAttribute("y", OvGUI::roundToInt(pos.y));
	xml.setDoubleAttribute("emitdir", emitDirection);
	xml.setDoubleAttribute("emitrad", emitRadius);
}

void WaveMakerElement::readBinary(OvGUI::BinaryFile& file, int)
{
	// Must match the order in writeBinary after the type index, and skipBinary must consume the
	// same two ints and two doubles; otherwise the following records are read from the wrong
	// place.
	int const x = file.readInt();
	int const y = file.readInt();
	setPos(OvGUI::Vector2d(x, y));
	emitDirection = file.readDouble();
	emitRadius = file.readDouble();
}

void WaveMakerElement::writeBinary(OvGUI::BinaryFile& file, int)
{
	file.writeInt(WaveMakerManager::instance()->getIndexOfType(type));
	// Fractions of the position are lost on saving, while direction and radius keep full
	// precision.
	file.writeInt(OvGUI::roundToInt(pos.x));
	file.writeInt(OvGUI::roundToInt(pos.y));
	file.writeDouble(emitDirection);
	file.writeDouble(emitRadius);
}

void WaveMakerElement::skipBinary(OvGUI::BinaryFile& file, int)
{
	file.readInt();    // x
	file.readInt();    // y
	file.readDouble(); // emit direction
	file.readDouble(); // emit radius
}
