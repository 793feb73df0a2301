/*
 * Keeps the camera's position and a pointer to the character it follows, which setCameraTo() and
 * setFollowCharacter() replace at once.
 */
#include "game/session/camera.h"

#include "toolkit/window.h"

Camera::Camera(OvGUI::Window* w)
	: window(w)
{
}

void Camera::getCameraPos(double& x, double& y) const
{
	x = pos.x;
	y = pos.y;
}

void Camera::setCameraTo(double x, double y)
{
	pos = OvGUI::Vector2d(x, y);
	// Both positions jump together, so none of the old place is left in drawPos.
	drawPos = pos;
}

bool Camera::panCameraTo(OvGUI::Vector2d, double, bool)
{
	return false;
}

void Camera::setFollowCharacter(CharacterElement* character, bool)
{
	followed = character;
}

void Camera::removeAllReferencesForCharacter(CharacterElement* character)
{
	// Called before a character is destroyed, this keeps followed from dangling; following a
	// different character goes on undisturbed.
	if (followed == character)
		followed = nullptr;
}

void Camera::moveCameraToDest() {}
void Camera::update() {}

double Camera::getFadeOpacity() const
{
	return 0;
}

void Camera::drawFadeColour() {}
// In Lua's convention the returned int counts results, so 0 gives the script none.
int Camera::luaSetCameraTo(lua_State*) { return 0; }
int Camera::luaGetCameraPos(lua_State*) { return 0; }
int Camera::luaPanCameraTo(lua_State*) { return 0; }
int Camera::luaCameraIsPanning(lua_State*) { return 0; }
int Camera::luaSetCameraFollowCharacter(lua_State*) { return 0; }
int Camera::luaStopCameraFollowCharacter(lua_State*) { return 0; }
int Camera::luaIsCameraFollowingCharacter(lua_State*) { return 0; }
int Camera::luaMoveCameraToDest(lua_State*) { return 0; }
