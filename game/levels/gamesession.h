#pragma once

#include "base/str.h"
#include "toolkit/geometry/vector2d.h"

namespace OvGUI {
class GraphicButton;
class Window;
} // namespace OvGUI

class Camera;
class ChairElementManager;
class ChatBubbles;
class CharacterElement;
class CharacterManager;
class ClickObjectElementManager;
class DoorLockManager;
class DoorManager;
class Element;
class Inventory;
class Level;
class ParticleEngine;
class PersistentStats;
class PickUpElement;
class PickUpManager;
class StoryMissions;
class TargetReticle;
class VehicleElement;
class VehicleManager;
class WatchManager;
class WeatherManager;

// The running session as the things of a level (doors, chairs, characters, horses, pick-ups)
// and the story ask after it: its parts, its levels, its clock and the player's state. The
// game window, which runs the session from the folder above, implements it; the folders below
// hold it and never the game window itself, so that they build and test without it.
//
// Every part answers null outside a session, as the game window's getters do.
class GameSession {
public:
	// The game window itself, the window the session's levels are drawn in.
	virtual OvGUI::Window* getWindow() = 0;
	// The window of a session; null for none.
	static OvGUI::Window* windowOf(GameSession* session)
	{
		return session ? session->getWindow() : nullptr;
	}

	// ---- the session's parts ----
	virtual Camera* getCamera() const = 0;
	virtual ParticleEngine* getParticleEngine() const = 0;
	virtual ParticleEngine* getParticleEngineOnTop() const = 0;
	virtual CharacterManager* getCharacterManager() const = 0;
	virtual PersistentStats* getPersistentStats() const = 0;
	virtual PickUpManager* getPickUpManager() const = 0;
	virtual VehicleManager* getVehicleManager() const = 0;
	virtual DoorManager* getDoorManager() const = 0;
	virtual Inventory* getMainInventory() const = 0;
	virtual DoorLockManager* getDoorLockManager() const = 0;
	virtual ClickObjectElementManager* getClickObjectElementManager() const = 0;
	virtual ChairElementManager* getChairElementManager() const = 0;
	virtual WeatherManager* getWeatherManager() const = 0;
	virtual TargetReticle* getTargetReticle() const = 0;
	virtual WatchManager* getWatchManager() const = 0;
	// The story's speech bubbles and missions.
	virtual ChatBubbles* getBubbleManager() const = 0;
	virtual StoryMissions* getMissionManager() const = 0;
	// The character manager's player character; null without one.
	virtual CharacterElement* getPlayerCharacter() const = 0;

	// ---- levels ----
	// The loaded level of that file name; null when none.
	virtual Level* getLevel(str const& name) const = 0;
	virtual Level* getActiveLevel() const = 0;
	// Makes the loaded level the one shown; nothing for null.
	virtual void setActiveLevel(Level* level) = 0;
	virtual Level* getLastActiveLevel() const = 0;
	// The level the camera shows and the point it looks at there.
	virtual void getCameraLevelPos(Level*& level, OvGUI::Vector2d& position) const = 0;

	// ---- the clock and the player's state ----
	virtual double getGameTime() const = 0;
	virtual bool isGameFrozen() const = 0;
	virtual bool isPlayerInDanger() const = 0;
	virtual Element* getHighlightedElement() const = 0;
	virtual Element* getPlayersTargetElement() const = 0;
	// Whether an element may be highlighted now (not while frozen or locked in place, except
	// a character without a speech bubble).
	virtual bool freezeAllowHighlightElement(Element* element) = 0;
	virtual bool freezeAllowHighlightCharacter(CharacterElement* character) = 0;
	// The text in the quick-info tag for a few seconds.
	virtual void setQuickInfoTag(str text) = 0;
	virtual void incrementLapseHits() = 0;
	// The inventory's number of ointments onto the ointment button.
	virtual void updateOintmentCount() = 0;
	// The loaded ratio of the character's firearm: 0, and nothing set, without one.
	virtual double getRangedLoadedRatio(CharacterElement* character) const = 0;
	virtual void setRangedLoadedRatio(CharacterElement* character, double ratio) = 0;

	// ---- the story ----
	// Runs the script function with the number and texts as arguments on a thread of its own
	// (a click object's activation); nothing outside a session.
	virtual void activateScriptIntStringString(str function, int number, str text1,
		str text2) = 0;
	// The player's inventory overflowed in the game: the story may show its sell tutorial.
	virtual void inventoryFullInGame() = 0;

	// ---- an element going away ----
	// The highlight, the player's target and a pending press let go of it.
	virtual void removeAllReferencesForCharacter(CharacterElement* character) = 0;
	virtual void removeAllReferencesForPickUp(PickUpElement* pickUp) = 0;
	virtual void removeAllReferencesForVehicle(VehicleElement* vehicle) = 0;

protected:
	GameSession() = default;
	GameSession(GameSession const&) = default;
	GameSession& operator=(GameSession const&) = default;
	~GameSession() = default;
};
