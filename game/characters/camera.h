#pragma once

#include "toolkit/geometry/vector2d.h"

struct lua_State;

namespace OvGUI {
class Window;
}

class CharacterElement;
class CharacterManager;

// Decides which part of the active level the game window shows: keeps a camera position (the
// centre of the view, in level coordinates), moves it each frame towards a followed character
// or along a scripted pan, switches the game window's active level when the followed character
// turns up in another level, and writes the view rectangle into the window's sprite space.
class Camera {
public:
	// Starts at the centre of the window's sprite space, whose size stays the view's size.
	// Level switches happen only when the window is the game window.
	explicit Camera(OvGUI::Window* window);

	void setCharacterManager(CharacterManager* manager) { characterManager = manager; }
	OvGUI::Vector2d getPos() const { return pos; }
	OvGUI::Vector2d getDrawPos() const { return drawPos; }
	void getCameraPos(double& x, double& y) const;
	// Moves pos and drawPos there; a pan or following goes on. A position outside the level
	// square (NaN and the infinities too) is refused with one line.
	void setCameraTo(double x, double y);
	// Starts a pan unless the speed is no finite number (refused with one line, whatever pan
	// is under way), or one is in progress, or the destination lies outside the level square
	// (refused with one line); then false and nothing changes. A pan stops following.
	bool panCameraTo(OvGUI::Vector2d dest, double maxSpeed, bool accelerate);
	bool isPanning() const { return panning; }
	// Ends any pan; null follows nobody. Unless keepPosition, jumps to the character.
	void setFollowCharacter(CharacterElement* character, bool keepPosition);
	CharacterElement* getFollowCharacter() const { return followed; }
	void removeAllReferencesForCharacter(CharacterElement* character);
	// Panning: onto the destination (the next update ends the pan). Following: onto the
	// character's follow position, switching to its level.
	void moveCameraToDest();
	// Once a frame: the pan or the follow step, then the window's sprite space.
	void update();
	// The alpha of the followed character's fade colour (0 following nobody).
	double getFadeOpacity() const;
	// Covers the screen with that colour once its alpha is above 0.05.
	void drawFadeColour();

	// Script functions.
	int luaSetCameraTo(lua_State* state);
	int luaGetCameraPos(lua_State* state);
	int luaPanCameraTo(lua_State* state);
	int luaCameraIsPanning(lua_State* state);
	int luaSetCameraFollowCharacter(lua_State* state);
	int luaStopCameraFollowCharacter(lua_State* state);
	int luaIsCameraFollowingCharacter(lua_State* state);
	int luaMoveCameraToDest(lua_State* state);

private:
	void updatePan(double dt);
	void updateFollow(double dt);
	// Makes the followed character's level (or its door's) the game window's active level
	// when it is another; true when it switched.
	bool switchToFollowedLevel();

	OvGUI::Vector2d pos{0, 0};
	OvGUI::Vector2d drawPos{0, 0};
	double viewWidth = 0;
	double viewHeight = 0;
	OvGUI::Window* window = nullptr;
	bool panning = false;
	OvGUI::Vector2d panDest{0, 0};
	double panAngle = 0;
	double panMaxSpeed = 1.0;
	bool panAccelerate = false;
	double panSpeed = 1.0;
	CharacterElement* followed = nullptr;
	CharacterManager* characterManager = nullptr;
};
