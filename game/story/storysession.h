#pragma once

#include "game/levels/gamesession.h"
#include "game/story/bubblemanager.h"
#include "game/story/missionmanager.h"

namespace OvGUI {
class GraphicButton;
}

class ActiveScripts;
class ScriptManager;

// The running session as the story asks after it: what the things of a level ask
// (GameSession), the story's own parts as the story knows them, the player's idleness and the
// footprint guide, the game's pause, the HUD buttons a tutorial may point at, and the game
// window's script functions. The game window implements it.
class StorySession : public GameSession {
public:
	// The session of a thing of a level as the story sees it; null for none.
	static StorySession* of(GameSession* session)
	{
		return dynamic_cast<StorySession*>(session);
	}

	// ---- the story's parts (null outside a session) ----
	BubbleManager* getBubbleManager() const override = 0;
	MissionManager* getMissionManager() const override = 0;
	virtual ActiveScripts* getActiveScripts() const = 0;
	// The game window's script functions, registered with the script host.
	virtual void registerScriptFunctions(ScriptManager& scripts) = 0;

	// ---- the player and the game ----
	virtual double getPlayerIdleTime() const = 0;
	virtual bool getPaused() const = 0;
	virtual bool getFirstFrameSinceLoad() const = 0;
	virtual bool playerLockedInPlace() const = 0;
	virtual bool getForceShowFootprintGuide() const = 0;
	// Seconds the player spent on and off a mission marker's footprint guide.
	virtual void addFollowingPath(double seconds) = 0;
	virtual void addNotFollowingPath(double seconds) = 0;
	// Progress and statistics under the active profile's names (a mission's autosave).
	virtual void autosave() = 0;
	// A level switch a script queued takes place now.
	virtual void processSetActiveLevelMessage() = 0;

	// ---- the HUD buttons ----
	// The part of the view, in the game window's sprite coordinates, that the HUD leaves
	// free: the visible area less the rows its shown pieces take along the top and the bottom
	// edge. Speech bubbles keep inside it.
	virtual void getBubbleArea(double& left, double& top, double& right, double& bottom) = 0;
	virtual OvGUI::GraphicButton* getExitButton() const = 0;
	virtual OvGUI::GraphicButton* getInventoryButton() const = 0;
	virtual OvGUI::GraphicButton* getMapButton() const = 0;
	virtual OvGUI::GraphicButton* getRangedButton() const = 0;
	virtual OvGUI::GraphicButton* getUseOintmentButton() const = 0;

protected:
	StorySession() = default;
	~StorySession() = default;
};
