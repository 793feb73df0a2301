#pragma once

#include "base/str.h"
#include "game/levels/storyscripts.h"

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

class TScript;
struct lua_State;

namespace OvGUI {
class ConsolePrompt;
class XmlElement;
} // namespace OvGUI

class ActiveScripts;
class AmbientSoundManager;
class BubbleManager;
class Camera;
class CharacterManager;
class ClickObjectElementManager;
class ColourFader;
class ComicManager;
class DoorLockManager;
class DoorManager;
class StorySession;
class HeartMakerManager;
class Inventory;
class MissionManager;
class OverrideSavePosManager;
class ParticleEngine;
class PickUpManager;
class RandomEncounters;
class ScriptElementManager;
class ScriptableWidgets;
class ToggleVisElsManager;
class TriggerAreaManager;
class VehicleManager;
class WatchManager;
class WeatherManager;

// The game's script host for one session: owns the session's Lua state (a master TScript),
// registers the script functions bound to the game's objects, runs the eight start-up script
// files, hands out coroutine threads on the state, and keeps the script variables that are
// saved with the player's progress (booleans, ints, floats and strings, four separate name
// spaces kept in the manager, not in Lua).
//
// Created on first use; the session deletes it at its end (and before the next session
// starts), so every session begins with a fresh Lua state and only the saved variables carry
// over. The construction order fixes what the start-up files can call: the free functions,
// the singletons' functions and the variable functions, then the console's names; everything
// bound to a session manager comes later, through that manager's registration function
// (ScriptBindingTable lists all names in order).
//
// Script functions never raise a Lua error: missing arguments read as 0, the empty string or
// false, and numbers that stand for integers are rounded with floor(x + 0.5), saturated to
// the 32-bit range (NaN gives 0).
//
// Main thread only.
class ScriptManager final : public StoryScripts {
public:
	// The start-up files, run in this order from the scripts folder.
	static constexpr char const* kStartupFiles[] = {"utilities.lua", "missions.lua",
		"sidemissions.lua", "characters.lua", "minigames.lua", "clickobjects.lua",
		"randomencounters.lua", "tutorials.lua"};

	static ScriptManager* instance();
	static void deleteInstance();
	// The manager when one exists; never creates it.
	static ScriptManager* getInstanceIfAny() { return sInstance.get(); }
	// Registers where the things of a level find the script host (StoryScripts); the
	// start-up calls it. Again changes nothing.
	static void registerWithLevels();

	ScriptManager(ScriptManager const&) = delete;
	ScriptManager& operator=(ScriptManager const&) = delete;
	~ScriptManager();

	// ---- the state and its threads ----
	// Two names for the master script.
	TScript* getCharacterScript() const override { return master.get(); }
	TScript* getMissionScript() const { return master.get(); }
	// A new coroutine thread of the master state; the caller owns it.
	std::unique_ptr<TScript> getCharacterScriptThread() override;
	std::unique_ptr<TScript> getMissionScriptThread();
	lua_State* getState() const;

	// ---- registration ----
	// Every name registered so far, in order (a name registered twice appears twice).
	std::vector<str> const& getRegisteredNames() const { return registered; }

	// Registers a free function under name (a later registration replaces it).
	void registerFunction(char const* name, int (*function)(lua_State*));
	// Registers a member function bound to object: the closure's one upvalue is a userdata
	// holding the object and the member, so one dispatcher serves every class. The object is
	// not owned; it outlives the state (the session deletes the manager first).
	template <class T>
	void registerMember(char const* name, T* object, int (T::*member)(lua_State*))
	{
		Bound<T> bound{object, member};
		pushBinding(name, &bound, sizeof bound, &Bound<T>::invoke);
	}
	// Whether the global name is now the binding of that object's member (a later
	// registration of the name replaces an earlier one).
	template <class T>
	bool isGlobalBoundTo(char const* name, T* object, int (T::*member)(lua_State*)) const
	{
		Bound<T> bound{object, member};
		return globalBindingEquals(name, &bound, sizeof bound);
	}

	// The session's managers, in the order the session registers them. Each stores its
	// object (the getters below answer it, null before) and registers the group of names of
	// ScriptBindingTable bound to it; an object whose script functions are not built yet
	// registers nothing here yet.
	void setParticleEngine(ParticleEngine* engine);
	void setCamera(Camera* camera);
	void setMissionManager(MissionManager* manager);
	void setCharacterManager(CharacterManager* manager);
	void setPickUpManager(PickUpManager* manager);
	void setVehicleManager(VehicleManager* manager);
	void setDoorManager(DoorManager* manager);
	void setGameWindow(StorySession* window);
	void setBubbleManager(BubbleManager* manager);
	void setTriggerAreaManager(TriggerAreaManager* manager);
	void setOverrideSavePosManager(OverrideSavePosManager* manager);
	void setDoorLockManager(DoorLockManager* manager);
	void setScriptableWidgets(ScriptableWidgets* widgets);
	void setClickObjectElementManager(ClickObjectElementManager* manager);
	void setToggleVisElsManager(ToggleVisElsManager* manager);
	void setRandomEncounters(RandomEncounters* encounters);
	void setScriptElementManager(ScriptElementManager* manager);
	void setWeatherManager(WeatherManager* manager);
	void setAmbientSoundManager(AmbientSoundManager* manager);
	void setActiveScripts(ActiveScripts* scripts);
	void setInventory(Inventory* inventory);
	void setWatchManager(WatchManager* manager);
	void setComicManager(ComicManager* manager);
	void setHeartMakerManager(HeartMakerManager* manager);
	void setColourFader(ColourFader* fader);
	ParticleEngine* getParticleEngine() const { return particleEngine; }
	MissionManager* getMissionManager() const { return missionManager; }
	DoorManager* getDoorManager() const { return doorManager; }
	BubbleManager* getBubbleManager() const { return bubbleManager; }
	TriggerAreaManager* getTriggerAreaManager() const { return triggerAreaManager; }
	OverrideSavePosManager* getOverrideSavePosManager() const { return overrideSavePosManager; }
	DoorLockManager* getDoorLockManager() const { return doorLockManager; }
	ScriptableWidgets* getScriptableWidgets() const { return scriptableWidgets; }
	ClickObjectElementManager* getClickObjectElementManager() const
	{
		return clickObjectElementManager;
	}
	RandomEncounters* getRandomEncounters() const { return randomEncounters; }
	ScriptElementManager* getScriptElementManager() const { return scriptElementManager; }
	WeatherManager* getWeatherManager() const { return weatherManager; }
	AmbientSoundManager* getAmbientSoundManager() const { return ambientSoundManager; }
	ActiveScripts* getActiveScripts() const { return activeScripts; }
	ComicManager* getComicManager() const { return comicManager; }
	HeartMakerManager* getHeartMakerManager() const { return heartMakerManager; }
	// Registers "cout", "reload" and "load" and gives the console its threads from this
	// manager; the console drops its thread and the hook when the manager goes.
	void setConsolePrompt(OvGUI::ConsolePrompt* console);

	// ---- variables for the game's own code and the scripts ----
	// What is kept here is saved with the progress, so it is bounded: each variable counts its
	// name's bytes, a string its text's and every one kKeptVariableBytes more, and a set that
	// would take the whole past the bound (kMaxKeptBytes) is refused, the variable keeping
	// what it held, with one line for the session naming the first refused. Thus the
	// progress file stays far below what its reader takes, whatever a script keeps (the demo
	// keeps a few hundred bytes). A save file read in counts the same: what passes the bound
	// is skipped and told in the file's line. A value that a save would not give back as it
	// was is refused in the same way, in one line for the session: a float that is no finite
	// number (its text would read back as no number at all), and from a script a text that
	// holds a zero byte (it would come back cut short there). From a script, an int beyond
	// 32 bits (or no number at all) is held to the nearest end of them (0), told once a
	// session too. A float is kept as its saved text of six decimals gives it back.
	static constexpr uint64_t kMaxKeptBytes = uint64_t(1) << 20;
	static constexpr uint64_t kKeptVariableBytes = 64;
	uint64_t getKeptBytes() const { return keptBytes; }
	// Test seam: another bound (the default is kMaxKeptBytes).
	void setKeptBytesLimit(uint64_t limit) { keptBytesLimit = limit; }

	bool getLuaBooleanVariable(str name) const override;
	bool getLuaBooleanVariableExists(str name) const;
	void setLuaBooleanVariable(str name, bool value) override;
	void setLuaBooleanVariableIfNotExists(str name, bool value);
	int getLuaIntVariable(str name) const;
	bool getLuaIntVariableExists(str name) const;
	void setLuaIntVariable(str name, int value);
	void setLuaIntVariableIfNotExists(str name, int value);
	float getLuaFloatVariable(str name) const;
	bool getLuaFloatVariableExists(str name) const;
	void setLuaFloatVariable(str name, float value);
	str getLuaStringVariable(str name) const;
	void setLuaStringVariable(str name, str value);

	// The saved variables inside the progress file: four groups "booleans", "ints", "floats"
	// and "strings", each a list of elements with "name" and "value" in ascending name
	// order; booleans "true"/"false", ints in decimal, floats as "%f" (six decimals), all
	// numbers in the "C" form whatever the user's locale. Reading replaces the variables the
	// file names and keeps the others; a missing group, name or value reads as the default.
	void writeSaveVarsXML(OvGUI::XmlElement& element) const;
	void readSaveVarsXML(OvGUI::XmlElement& element);

	// ---- script functions ----
	static int luaDASSERT(lua_State* L);
	static int luaDEBUG_OUTPUT(lua_State* L);
	int luaGetBoolean(lua_State* L);
	int luaGetBooleanExists(lua_State* L);
	int luaSetBoolean(lua_State* L);
	int luaGetInt(lua_State* L);
	int luaSetInt(lua_State* L);
	int luaGetFloat(lua_State* L);
	int luaSetFloat(lua_State* L);
	int luaGetString(lua_State* L);
	int luaSetString(lua_State* L);

	// The argument at index as a whole number: floor(x + 0.5), saturated; NaN and anything
	// that is not a number give 0.
	static int luaRoundToInt(lua_State* L, int index);
	// A float variable as the save file writes it: "%f" in the "C" form.
	static str floatText(float value);

private:
	ScriptManager();

	template <class T>
	struct Bound {
		T* object;
		int (T::*member)(lua_State*);
		static int invoke(void const* data, lua_State* L)
		{
			Bound const* self = static_cast<Bound const*>(data);
			return (self->object->*self->member)(L);
		}
	};
	using Invoker = int (*)(void const* data, lua_State* L);
	// Pushes a userdata holding the invoker and a copy of the size bytes at data as the one
	// upvalue of the dispatcher, and stores the closure in the global name.
	void pushBinding(char const* name, void const* data, size_t size, Invoker invoke);
	bool globalBindingEquals(char const* name, void const* data, size_t size) const;
	void registerTutorialFunctions();

	void registerStartupFunctions();
	void runStartupFiles();
	// The globals of the state.
	size_t countGlobals() const;

	static std::unique_ptr<ScriptManager> sInstance;

	std::unique_ptr<TScript> master;
	std::map<str, bool> booleans;
	std::map<str, int> ints;
	std::map<str, float> floats;
	std::map<str, str> strings;
	// The bytes the four maps count for (see kMaxKeptBytes), their bound, and whether a
	// refusal has been told.
	uint64_t keptBytes = 0;
	uint64_t keptBytesLimit = kMaxKeptBytes;
	bool keptRefusalTold = false;
	// Whether a value no save can hold has been refused and told: a float that is no finite
	// number, a text with a zero byte; and whether an int beyond 32 bits has been held and
	// told (each told once a session).
	bool nonFiniteRefusalTold = false;
	bool intRangeTold = false;
	bool zeroByteRefusalTold = false;
	// Sets map[name] = value (only when the name is missing, with onlyIfMissing) within the
	// bound; false, the map as it was, when the bound refused it. setter names the function
	// in the refusal's line; null for a save file, whose line takes the fault.
	template <class Map, class Value>
	bool keep(Map& map, str const& name, Value const& value, uint64_t valueBytes,
		char const* setter, bool onlyIfMissing = false);
	std::vector<str> registered;
	// The session's objects given to the set functions; not owned.
	ParticleEngine* particleEngine = nullptr;
	MissionManager* missionManager = nullptr;
	DoorManager* doorManager = nullptr;
	BubbleManager* bubbleManager = nullptr;
	TriggerAreaManager* triggerAreaManager = nullptr;
	OverrideSavePosManager* overrideSavePosManager = nullptr;
	DoorLockManager* doorLockManager = nullptr;
	ScriptableWidgets* scriptableWidgets = nullptr;
	ClickObjectElementManager* clickObjectElementManager = nullptr;
	RandomEncounters* randomEncounters = nullptr;
	ScriptElementManager* scriptElementManager = nullptr;
	WeatherManager* weatherManager = nullptr;
	AmbientSoundManager* ambientSoundManager = nullptr;
	ActiveScripts* activeScripts = nullptr;
	ComicManager* comicManager = nullptr;
	HeartMakerManager* heartMakerManager = nullptr;
	// The console given to setConsolePrompt; its thread and hook are undone when this goes.
	OvGUI::ConsolePrompt* console = nullptr;
};
