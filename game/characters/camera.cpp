#include "game/characters/camera.h"

#include "game/characters/characterelement.h"
#include "game/characters/charactermanager.h"
#include "game/levels/element.h"
#include "game/levels/options.h"
#include "game/levels/gamesession.h"
#include "toolkit/core/shapes.h"
#include "toolkit/core/timer.h"
#include "toolkit/files/utils.h"
#include "toolkit/core/window.h"

#include "base/debug.h"
#include "script/luabind.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>

namespace {

// A pan accelerates and brakes at this many level units per second squared.
constexpr double kPanAcceleration = 1000.0;
// A pan never moves slower than this.
constexpr double kPanMinSpeed = 1.0;
// A pan has arrived once it is this close, or once the direction to its destination has
// turned by more than kPanPassedAngle degrees (it has gone past).
constexpr double kPanArriveDistance = 1.0;
constexpr double kPanPassedAngle = 5.0;
// Below this on both axes the pan's direction is used as it is, not made unit length.
constexpr double kPanNormaliseLimit = 0.005;
// The follow speed grows with the distance: kFollowSpeedPerUnit * distance + kFollowBaseSpeed.
constexpr double kFollowSpeedPerUnit = 4.0;
constexpr double kFollowBaseSpeed = 5.0;
// Within this on both axes the camera sits on the followed character.
constexpr double kFollowSnap = 0.001;
// The followed character's fade colour is drawn once its alpha is above this.
constexpr float kFadeVisibleAlpha = 0.05f;

// The view moves in whole pixels relative to the target: pos's integer part with the
// target's fractional part, taking the neighbouring integer when that is nearer to pos.
double pixelAligned(double pos, double target)
{
	double whole = std::floor(pos);
	double within = pos - whole;
	double targetFraction = target - std::floor(target);
	double offset = within - targetFraction;
	if (offset > 0.5)
		return whole + 1 + targetFraction;
	if (offset < -0.5)
		return whole - 1 + targetFraction;
	return whole + targetFraction;
}

// A camera position must lie inside the level square (a NaN or an infinity does not): a
// camera outside it shows nothing of any level, and one at NaN never comes back, not even to
// a character it is then told to follow. False, with one line, for a position refused.
bool acceptedPosition(char const* function, double x, double y)
{
	if (Element::insideLevelSquare(OvGUI::Vector2d(x, y)))
		return true;
	WriteDbgWarningOnce("%s: the position (%g, %g) lies outside every level; the camera stays "
	                    "where it is",
		function, x, y);
	return false;
}

// One axis of a follow step that stops on the target rather than passing it.
double stepTowards(double pos, double step, double target)
{
	double next = pos + step;
	if ((step > 0 && next > target) || (step < 0 && next < target))
		return target;
	return next;
}

} // namespace

Camera::Camera(OvGUI::Window* w)
	: window(w)
{
	if (!window)
		return;
	double left = window->getSpriteLeft();
	double right = window->getSpriteRight();
	double top = window->getSpriteTop();
	double bottom = window->getSpriteBottom();
	pos = OvGUI::Vector2d((left + right) / 2, (top + bottom) / 2);
	drawPos = pos;
	viewWidth = right - left;
	viewHeight = bottom - top;
}

void Camera::getCameraPos(double& x, double& y) const
{
	x = pos.x;
	y = pos.y;
}

void Camera::setCameraTo(double x, double y)
{
	if (!acceptedPosition("setCameraTo", x, y))
		return;
	pos = OvGUI::Vector2d(x, y);
	drawPos = pos;
}

bool Camera::panCameraTo(OvGUI::Vector2d dest, double maxSpeed, bool accelerate)
{
	// An infinite speed would carry the camera to an infinity, or to NaN on an axis it does
	// not move along; a NaN speed is no speed at all. Told before anything else, so that a
	// script hears of it whether or not another pan is under way.
	if (!std::isfinite(maxSpeed)) {
		WriteDbgWarningOnce("panCameraTo: the speed %g is no finite number; the camera stays "
		                    "where it is",
			maxSpeed);
		return false;
	}
	if (panning)
		return false;
	if (!acceptedPosition("panCameraTo", dest.x, dest.y))
		return false;
	panning = true;
	panDest = dest;
	panMaxSpeed = maxSpeed;
	panAccelerate = accelerate;
	panSpeed = 0;
	panAngle = (dest - pos).getTheta();
	followed = nullptr;
	return true;
}

void Camera::setFollowCharacter(CharacterElement* character, bool keepPosition)
{
	panning = false;
	followed = character;
	if (character && !keepPosition) {
		OvGUI::Vector2d at = character->getPos();
		setCameraTo(at.x, at.y);
	}
}

void Camera::removeAllReferencesForCharacter(CharacterElement* character)
{
	if (character && followed == character)
		followed = nullptr;
}

bool Camera::switchToFollowedLevel()
{
	// Only the game window has levels; any other window keeps what it shows.
	auto* game = dynamic_cast<GameSession*>(window);
	if (!game || !followed)
		return false;
	Level* level = followed->getFunctionalLevel();
	if (!level || level == game->getActiveLevel())
		return false;
	game->setActiveLevel(level);
	return true;
}

void Camera::moveCameraToDest()
{
	if (panning) {
		// The distance is 0 now, so the next update ends the pan.
		setCameraTo(panDest.x, panDest.y);
	} else if (followed) {
		OvGUI::Vector2d target = followed->getCameraFollowPos();
		setCameraTo(target.x, target.y);
		switchToFollowedLevel();
	}
}

void Camera::updatePan(double dt)
{
	double remaining = (panDest - pos).getR();
	if (!panAccelerate)
		panSpeed = panMaxSpeed;
	else if (panSpeed * panSpeed / (2 * kPanAcceleration) > remaining)
		panSpeed -= kPanAcceleration * dt;
	else
		panSpeed += kPanAcceleration * dt;
	// The floor wins over the script's maximum: a maximum of 0 or below (or a speed left
	// out) would otherwise never arrive, or drift away from the destination.
	panSpeed = std::max(kPanMinSpeed, std::min(panSpeed, panMaxSpeed));

	OvGUI::Vector2d direction = panDest - pos;
	if (std::fabs(direction.x) > kPanNormaliseLimit || std::fabs(direction.y) > kPanNormaliseLimit)
		direction.normalize();
	pos += direction * (panSpeed * dt);

	OvGUI::Vector2d toDest = panDest - pos;
	bool passed = std::fabs(OvGUI::angleDifference(toDest.getTheta(), panAngle)) > kPanPassedAngle;
	if (passed || toDest.getR() <= kPanArriveDistance) {
		pos = panDest;
		panning = false;
	}
	drawPos = pos;
}

void Camera::updateFollow(double dt)
{
	if (switchToFollowedLevel()) {
		OvGUI::Vector2d at = followed->getPos();
		setCameraTo(at.x, at.y);
	}
	OvGUI::Vector2d target = followed->getCameraFollowPos();
	OvGUI::Vector2d d = target - pos;
	if (std::fabs(d.x) <= kFollowSnap && std::fabs(d.y) <= kFollowSnap) {
		pos = target;
		drawPos = pos;
		return;
	}
	double speed = kFollowSpeedPerUnit * d.getR() + kFollowBaseSpeed;
	OvGUI::Vector2d step = d;
	step.normalize();
	step *= speed * dt;
	pos.x = stepTowards(pos.x, step.x, target.x);
	pos.y = stepTowards(pos.y, step.y, target.y);
	drawPos = OvGUI::Vector2d(pixelAligned(pos.x, target.x), pixelAligned(pos.y, target.y));
}

void Camera::update()
{
	double dt = OvGUI::Timer::instance()->getDeltaT();
	if (panning)
		updatePan(dt);
	else if (followed)
		updateFollow(dt);

	if (!window)
		return;
	int left = OvGUI::roundDownToInt(drawPos.x - viewWidth / 2);
	int top = OvGUI::roundDownToInt(drawPos.y - viewHeight / 2);
	window->setSpriteLeft(left);
	window->setSpriteRight(OvGUI::roundToInt(left + viewWidth));
	window->setSpriteTop(top);
	window->setSpriteBottom(OvGUI::roundToInt(top + viewHeight));
}

double Camera::getFadeOpacity() const
{
	if (!followed)
		return 0;
	float r, g, b, a;
	followed->getFadeColour(r, g, b, a);
	return a;
}

void Camera::drawFadeColour()
{
	if (!followed)
		return;
	float r, g, b, a;
	followed->getFadeColour(r, g, b, a);
	if (!(a > kFadeVisibleAlpha))
		return;
	Options* options = Options::instance();
	OvGUI::Shapes::instance()->drawFillRect(0, 0, options->getWidth(), options->getHeight(), r, g,
		b, a);
}

// ---- script functions ----

int Camera::luaSetCameraTo(lua_State* L)
{
	setCameraTo(LuaBind::GetNumber(L, 1), LuaBind::GetNumber(L, 2));
	return 0;
}

int Camera::luaGetCameraPos(lua_State* L)
{
	lua_pushnumber(L, pos.x);
	lua_pushnumber(L, pos.y);
	return 2;
}

int Camera::luaPanCameraTo(lua_State* L)
{
	panCameraTo(OvGUI::Vector2d(LuaBind::GetNumber(L, 1), LuaBind::GetNumber(L, 2)),
		LuaBind::GetNumber(L, 3), LuaBind::GetBool(L, 4));
	return 0;
}

int Camera::luaCameraIsPanning(lua_State* L)
{
	lua_pushboolean(L, panning);
	return 1;
}

int Camera::luaSetCameraFollowCharacter(lua_State* L)
{
	str name = LuaBind::GetString(L, 1);
	CharacterElement* character = characterManager ? characterManager->getCharacter(name) : nullptr;
	setFollowCharacter(character, LuaBind::GetBool(L, 2));
	return 0;
}

int Camera::luaStopCameraFollowCharacter(lua_State*)
{
	followed = nullptr;
	return 0;
}

int Camera::luaIsCameraFollowingCharacter(lua_State* L)
{
	lua_pushboolean(L, followed != nullptr);
	return 1;
}

int Camera::luaMoveCameraToDest(lua_State*)
{
	moveCameraToDest();
	return 0;
}
