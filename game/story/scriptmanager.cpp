/*
 * Hosts the Lua state behind the story scripts: fills its globals with C++ functions, runs the
 * start-up scripts, hands out threads and keeps the variables that scripts set and saves carry.
 * Building the manager registers the process-wide functions and then runs the start-up files; the
 * setters later add the functions of the session objects they are given. A member binding leads
 * through dispatchMember to the object whose pointer was copied into it, so that object has to
 * outlive its use. Variables live in four maps under one byte budget, which keep enforces for
 * script calls and save loading alike.
 */
#include "game/story/scriptmanager.h"

#include "base/dbgfilereport.h"
#include "base/debug.h"
#include "files/file.h"
#include "toolkit/files/wholedata.h"
#include "game/characters/charactermanager.h"
#include "game/characters/experiencesystem.h"
#include "game/characters/watchmanager.h"
#include "game/dresser/randomdresser.h"
#include "game/economy/inventory.h"
#include "game/economy/lootcalculator.h"
#include "game/economy/pickupmanager.h"
#include "game/economy/vehiclemanager.h"
#include "game/levels/scriptargs.h"
#include "game/levels/togglevisels.h"
#include "game/objects/ambientsoundmanager.h"
#include "game/objects/clickobjectelementmanager.h"
#include "game/objects/doorlockmanager.h"
#include "game/objects/doormanager.h"
#include "game/objects/overridesaveposmanager.h"
#include "game/objects/particleengine.h"
#include "game/objects/prioritymusicplayer.h"
#include "game/objects/soundeffectsystem.h"
#include "game/objects/triggerareamanager.h"
#include "game/objects/weathermanager.h"
#include "game/characters/camera.h"
#include "game/story/colourfader.h"
#include "game/levels/options.h"
#include "game/story/storysession.h"
#include "game/story/activescripts.h"
#include "game/story/bubblemanager.h"
#include "game/story/comicmanager.h"
#include "game/story/heartmakermanager.h"
#include "game/story/missionmanager.h"
#include "game/story/randomencounters.h"
#include "game/story/scriptablewidgets.h"
#include "game/story/scriptelementmanager.h"
#include "game/story/tutorialmanager.h"
#include "toolkit/widgets/consoleprompt.h"
#include "toolkit/core/manager.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/savereplay.h"
#include "toolkit/files/scriptglobals.h"
#include "toolkit/files/stringtable.h"
#include "toolkit/core/timer.h"
#include "toolkit/files/utils.h"
#include "toolkit/files/xmlelement.h"

#include "script/luabind.h"
#include "script/script.h"

#include <lua.hpp>

#include <cfloat>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <system_error>
#include <utility>

// Owns the one manager. Null until instance() first makes it and again after deleteInstance().
std::unique_ptr<ScriptManager> ScriptManager::sInstance;

namespace {

// A binding's userdata: the invoker, then the bound object and member at kPayloadOffset.
constexpr size_t kPayloadOffset = alignof(std::max_align_t) > sizeof(void*)
	? alignof(std::max_align_t)
	: sizeof(void*) * 2;

using Invoker = int (*)(void const* data, lua_State* L);

// The one dispatcher of every member binding: the userdata in its upvalue says which object
// and member to call with the calling state.
int dispatchMember(lua_State* L)
{
	auto* block = static_cast<unsigned char*>(lua_touserdata(L, lua_upvalueindex(1)));
	// lua_touserdata gives null when the upvalue is no userdata; the call then does nothing and
	// returns no results to the script.
	if (!block)
		return 0;
	Invoker invoke;
	// Copied out rather than read through a cast pointer, because the block is raw bytes that
	// pushBinding filled with memcpy. The two must agree on the layout: the invoker in the first
	// bytes, the payload at kPayloadOffset. With 8-byte pointers the offset is 16 whether the
	// strictest alignment is 8 (8 is not above 8, so 8 * 2) or 16.
	std::memcpy(&invoke, block, sizeof invoke);
	return invoke(block + kPayloadOffset, L);
}

// Narrows to a float; values beyond its range become the infinity of their sign (a plain
// conversion of those is undefined).
float toFloat(double value)
{
	// 1e39 is past FLT_MAX and becomes infinity, which setLuaFloatVariable then refuses. A NaN
	// fails both comparisons, reaches the cast and stays a NaN, which is refused there as well.
	if (value > static_cast<double>(FLT_MAX))
		return HUGE_VALF;
	if (value < -static_cast<double>(FLT_MAX))
		return -HUGE_VALF;
	return static_cast<float>(value);
}

// Notes names that the toolkit's own functions registered, in their order.
void noteNames(std::vector<str>& registered, std::initializer_list<char const*> names)
{
	// The toolkit sets these globals itself, without passing through registerFunction, so the
	// names are repeated by hand at each call. A name added on the toolkit's side has to be added
	// to the matching list here, or the record of registered names falls behind.
	for (char const* name : names)
		registered.push_back(name);
}

void pushText(lua_State* L, str const& text)
{
	// The length is passed on, so the text is not cut by a search for its end. Lua makes its own
	// copy, which is why a temporary may be given.
	lua_pushlstring(L, text.c_str(), text.length());
}

} // namespace

// ---- lifetime ----

void ScriptManager::registerWithLevels()
{
	// Two ways to reach the manager: the first makes it when there is none, the second asks
	// getInstanceIfAny. Neither lambda holds a pointer, both look the manager up when called, so
	// one registration still serves after deleteInstance() and a new instance().
	StoryScripts::setSource([]() -> StoryScripts* { return instance(); },
		[]() -> StoryScripts* { return getInstanceIfAny(); });
}

ScriptManager* ScriptManager::instance()
{
	// sInstance is filled only after the constructor has returned, and the constructor runs the
	// start-up files. Code reached from there must not call instance(), which would still find
	// null and build another manager. The variable functions get round this by being bound to this
	// instead.
	if (!sInstance)
		sInstance.reset(new ScriptManager());
	return sInstance.get();
}

void ScriptManager::deleteInstance()
{
	// Does nothing when there is no manager. The unique_ptr lets go of its pointer before it runs
	// the destructor, so code called during the teardown finds no manager, and instance() there
	// would start a new one. The next manager begins with its own state and variables, and needs
	// the session's setters called again.
	sInstance.reset();
}

// The order counts: the functions are registered first, the console's names next and the files run
// last, because code at the top level of a start-up file runs at once and may call any of them. A
// session's functions are not there yet at that point, so such code can only define functions that
// use them later.
ScriptManager::ScriptManager() : master(std::make_unique<TScript>(nullptr))
{
	// The state comes with the base, coroutine, string, table and math libraries.
	registerStartupFunctions();
	// Both the GUI manager and its prompt are optional; without them the host works and just has
	// no console names.
	if (OvGUI::Manager* manager = OvGUI::Manager::getInstanceIfAny()) {
		if (OvGUI::ConsolePrompt* prompt = manager->getConsolePrompt())
			setConsolePrompt(prompt);
	}
	runStartupFiles();
}

ScriptManager::~ScriptManager()
{
	// The console's thread belongs to this state; its next command takes one of the next
	// manager's.
	if (console) {
		console->deleteScript();
		// The source set in setConsolePrompt captures this manager. It is taken away here so that
		// the prompt does not call into a destroyed object the next time it wants a thread.
		console->setScriptThreadSource(nullptr);
	}
	// Reset by hand so that the state goes while the other members are still alive, whatever order
	// they are declared in. It has to come after the console has given up its thread, which
	// belongs to this state.
	master.reset();
}

// A new thread of the master state at each call, owned by the caller. It must be dropped before
// the manager goes, as the destructor sees to for the console. Bindings work from such a thread
// because dispatchMember passes on the calling state, not the master, so arguments and results use
// the thread's own stack.
std::unique_ptr<TScript> ScriptManager::getCharacterScriptThread()
{
	return master->NewThread();
}

// Made in the same way as a character's thread; the two differ in name only, so a change meant for
// both kinds has to be made in both places.
std::unique_ptr<TScript> ScriptManager::getMissionScriptThread()
{
	return master->NewThread();
}

lua_State* ScriptManager::getState() const
{
	return master->GetState();
}

// ---- registration ----

void ScriptManager::registerFunction(char const* name, int (*function)(lua_State*))
{
	lua_State* L = getState();
	LuaBind::SetGlobalFunction(L, name, function);
	// Appended at each registration without looking for an earlier one, so a name bound twice is
	// listed twice. The list records registrations in order, not distinct globals.
	registered.push_back(name);
}

// Makes a global that calls invoke with a copy of the payload. The payload is copied as plain
// bytes and no finalizer is attached here, so it has to be trivially copyable and own nothing: Lua
// frees the block without running a destructor. For a member binding that means the object's
// pointer is copied, not the object.
void ScriptManager::pushBinding(char const* name, void const* data, size_t size, Invoker invoke)
{
	lua_State* L = getState();
	lua_checkstack(L, 2);
	// Sized exactly, since globalBindingEquals compares this length. With an offset of 16 and a
	// payload of 24 bytes the block has 40 bytes, and lua_rawlen later gives back the same 40.
	auto* block = static_cast<unsigned char*>(lua_newuserdatauv(L, kPayloadOffset + size, 0));
	std::memcpy(block, &invoke, sizeof invoke);
	std::memcpy(block + kPayloadOffset, data, size);
	// The 1 turns the userdata just pushed into the closure's only upvalue, the one dispatchMember
	// reads. The closure also keeps the block from being collected for as long as scripts can
	// reach the function; binding the name again replaces the closure and leaves the old block to
	// the collector.
	LuaBind::PushFunction(L, dispatchMember, 1);
	LuaBind::SetGlobal(L, name);
	registered.push_back(name);
}

// Tells whether the global of this name is at present a binding with exactly this payload. A
// script may have assigned something else to the name, so nothing about the value is taken for
// granted, and the stack is left as it was found.
bool ScriptManager::globalBindingEquals(char const* name, void const* data, size_t size) const
{
	lua_State* L = getState();
	lua_checkstack(L, 2);
	LuaBind::GetGlobal(L, name);
	bool same = false;
	// The function is compared first, because only dispatchMember's closures are known to hold a
	// block of this layout. lua_getupvalue pushes a value only when it succeeds, which is why its
	// pop sits inside the branch while the global's own pop comes after it.
	if (LuaBind::ToFunction(L, -1) == dispatchMember && lua_getupvalue(L, -1, 1)) {
		auto const* block = static_cast<unsigned char const*>(lua_touserdata(L, -1));
		// The length is checked before memcmp, so the comparison never reads past a shorter block.
		// The invoker in front of the payload is not compared.
		same = block && lua_rawlen(L, -1) == kPayloadOffset + size &&
			std::memcmp(block + kPayloadOffset, data, size) == 0;
		lua_pop(L, 1);
	}
	lua_pop(L, 1);
	return same;
}

namespace {

// The tutorial manager is made again for every session: each call finds the current one.
template <int (TutorialManager::*Member)(lua_State*)>
int callTutorials(lua_State* L)
{
	// The member is a template argument, so each instantiation is a plain function with the
	// signature Lua expects and needs no userdata. The manager is looked up inside the call, and
	// nothing has to be registered again when a new session makes a new one.
	return (TutorialManager::instance()->*Member)(L);
}

} // namespace

void ScriptManager::registerTutorialFunctions()
{
	using T = TutorialManager;
	registerFunction("addDialogue", &callTutorials<&T::luaAddDialogue>);
	registerFunction("removeDialogue", &callTutorials<&T::luaRemoveDialogue>);
	registerFunction("setTutMinSize", &callTutorials<&T::luaSetTutMinSize>);
	registerFunction("setTutText", &callTutorials<&T::luaSetTutText>);
	registerFunction("tutAutoPlacement", &callTutorials<&T::luaTutAutoPlacement>);
	registerFunction("tutManualPlacement", &callTutorials<&T::luaTutManualPlacement>);
	registerFunction("setAllowButton", &callTutorials<&T::luaSetAllowButton>);
	registerFunction("setAllowElementClick", &callTutorials<&T::luaSetAllowElementClick>);
	registerFunction("setAllowClickObjectClick", &callTutorials<&T::luaSetAllowClickObjectClick>);
	registerFunction("setAllowPickUpClick", &callTutorials<&T::luaSetAllowPickUpClick>);
	registerFunction("setAllowCharacterClick", &callTutorials<&T::luaSetAllowCharacterClick>);
	registerFunction("setAllowDoorClick", &callTutorials<&T::luaSetAllowDoorClick>);
	registerFunction("setAllowBubbleClick", &callTutorials<&T::luaSetAllowBubbleClick>);
	registerFunction("setAllowInvItemClick", &callTutorials<&T::luaSetAllowInvItemClick>);
	registerFunction("setAllowWalkToAnyPoint", &callTutorials<&T::luaSetAllowWalkToAnyPoint>);
	registerFunction("setCustomCircle", &callTutorials<&T::luaSetCustomCircle>);
	registerFunction("setCustomSpriteCircle", &callTutorials<&T::luaSetCustomSpriteCircle>);
	registerFunction("setCircleOpenCorner", &callTutorials<&T::luaSetCircleOpenCorner>);
	registerFunction("setCircleColour", &callTutorials<&T::luaSetCircleColour>);
	registerFunction("setTutHasOkButton", &callTutorials<&T::luaSetTutHasOkButton>);
	registerFunction("setTutHasYesNoButton", &callTutorials<&T::luaSetTutHasYesNoButton>);
	registerFunction("tutGetYesClicked", &callTutorials<&T::luaTutGetYesClicked>);
	registerFunction("tutGetNoClicked", &callTutorials<&T::luaTutGetNoClicked>);
	registerFunction("setDialogueScript", &callTutorials<&T::luaSetDialogueScript>);
	registerFunction("hasActiveTutorialDialogue", &callTutorials<&T::luaHasActiveTutorialDialogue>);
	registerFunction("didTutorialAllowedAction", &callTutorials<&T::luaDidTutorialAllowedAction>);
	registerFunction("setTutInvisibleCircle", &callTutorials<&T::luaSetTutInvisibleCircle>);
}

// Uses two kinds of binding, and the choice matters when adding one. registerMember stores the
// object's pointer, so it suits objects that stay in place for as long as this Lua state.
// registerFunction with a function that looks up the current instance suits objects that may be
// deleted and remade in the meantime.
void ScriptManager::registerStartupFunctions()
{
	lua_State* L = getState();
	// Free functions.
	OvGUI::registerUtilityGlobals(L);
	noteNames(registered,
		{"randomInt", "randomDouble", "distanceBetweenPoints", "intToFrancs", "intToCommaString"});
	registerFunction("DASSERT", &ScriptManager::luaDASSERT);
	registerFunction("DEBUG_OUTPUT", &ScriptManager::luaDEBUG_OUTPUT);

	// Process-wide singletons, each created here if it does not exist yet.
	OvGUI::Timer::instance();
	OvGUI::Timer::registerGlobals(L);
	noteNames(registered, {"getDeltaT", "getSpeed", "setSpeed"});
	// The sound effect system is made by the first sound played, not here.
	registerFunction("playSound", &SoundEffectSystem::luaPlaySound);
	OvGUI::StringTable::instance();
	OvGUI::registerStringTableGlobals(L);
	noteNames(registered, {"getString"});
	OvGUI::SaveReplay::instance();
	OvGUI::registerReplayGlobals(L);
	noteNames(registered, {"setReplaySaving"});
	// The pointer is taken once and copied into each binding, so the music player must not be
	// deleted and remade while this state lives. The same goes for the RandomDresser and Options
	// objects further down.
	PriorityMusicPlayer* music = PriorityMusicPlayer::instance();
	registerMember("addMusic", music, &PriorityMusicPlayer::luaAddMusic);
	registerMember("removeMusic", music, &PriorityMusicPlayer::luaRemoveMusic);
	registerMember("getHighestPriorityMusic", music,
		&PriorityMusicPlayer::luaGetHighestPriorityMusic);
	// The loot calculator's functions find the current calculator at each call (it is made
	// on first use and may be deleted and made again between sessions).
	registerFunction("getBarrelListOfStuff", &LootCalculator::luaGetBarrelListOfStuff);
	registerFunction("getCrateListOfStuff", &LootCalculator::luaGetCrateListOfStuff);
	registerFunction("getChestListOfStuff", &LootCalculator::luaGetChestListOfStuff);
	registerFunction("getItemTypeWorthAround", &LootCalculator::luaGetItemTypeWorthAround);
	registerFunction("getItemTypeWorthLessThan", &LootCalculator::luaGetItemTypeWorthLessThan);
	registerFunction("getRewardLootValue", &LootCalculator::luaGetRewardLootValue);
	registerFunction("getRewardLootValueForceJackpot",
		&LootCalculator::luaGetRewardLootValueForceJackpot);
	registerFunction("getSideQuestBaseLootValue", &LootCalculator::luaGetSideQuestBaseLootValue);
	RandomDresser* dresser = RandomDresser::instance();
	registerMember("randomDressEnemy", dresser, &RandomDresser::luaRandomDressEnemy);
	registerMember("randomDressSabrenaut", dresser, &RandomDresser::luaRandomDressSabrenaut);
	registerMember("randomDressCardinalsGuard", dresser,
		&RandomDresser::luaRandomDressCardinalsGuard);
	registerMember("randomDressGuardsman", dresser, &RandomDresser::luaRandomDressGuardsman);
	registerMember("randomDressRochellais", dresser, &RandomDresser::luaRandomDressRochellais);
	registerMember("randomDressHair", dresser, &RandomDresser::luaRandomDressHair);
	// The session deletes the experience system before the script host goes, and a later
	// use makes a new one: its functions find the current one at each call.
	registerFunction("addExperience",
		[](lua_State* L) { return ExperienceSystem::instance()->luaAddExperience(L); });
	// The lambda captures nothing, so it converts to the plain function pointer that
	// registerFunction takes.
	registerFunction("getHighestPlayerCombatLevel", [](lua_State* L) {
		return ExperienceSystem::instance()->luaGetHighestPlayerCombatLevel(L);
	});
	registerFunction("getSavedHighestPlayerCombatLevel", [](lua_State* L) {
		return ExperienceSystem::instance()->luaGetSavedHighestPlayerCombatLevel(L);
	});
	registerFunction("getPlayerLevel",
		[](lua_State* L) { return ExperienceSystem::instance()->luaGetPlayerLevel(L); });
	registerTutorialFunctions();
	Options* options = Options::instance();
	registerMember("getScreenWidth", options, &Options::luaGetWidth);
	registerMember("getScreenHeight", options, &Options::luaGetHeight);
	registerMember("setMusicVolume", options, &Options::luaSetMusicVolume);
	registerMember("getMusicVolume", options, &Options::luaGetMusicVolume);
	registerMember("getExploreTutOn", options, &Options::luaGetExploreTutOn);

	// The manager's own variable functions.
	registerMember("getBoolean", this, &ScriptManager::luaGetBoolean);
	// Binding this is sound because the manager owns the state that holds the bindings: the
	// destructor resets the state before the manager's memory goes.
	registerMember("getBooleanExists", this, &ScriptManager::luaGetBooleanExists);
	registerMember("setBoolean", this, &ScriptManager::luaSetBoolean);
	registerMember("getInt", this, &ScriptManager::luaGetInt);
	registerMember("setInt", this, &ScriptManager::luaSetInt);
	registerMember("getFloat", this, &ScriptManager::luaGetFloat);
	registerMember("setFloat", this, &ScriptManager::luaSetFloat);
	registerMember("getStringVar", this, &ScriptManager::luaGetString);
	registerMember("setStringVar", this, &ScriptManager::luaSetString);
}

void ScriptManager::runStartupFiles()
{
	str folder = OvGUI::Pathnames::instance()->getScripts();
	// A file that fails is reported by the host, one that is empty or a folder (which would
	// run as nothing, leaving the story without its functions) here; the others still run.
	// A missing one is named by the game's start-up, which knows that the full data is meant
	// to be there (a test of a few functions runs without it).
	for (char const* file : kStartupFiles) {
		// The folder and the name are joined with nothing between them, so the separator has to
		// come with one of the two.
		str const path = folder + file;
		if (TFile::WhyUnreadable(path) == str("missing"))
			continue;
		TFile script;
		// Opened only to find out whether there is something to run: Size() is asked only after a
		// successful Open. The file is closed again before RunScript, which is given the path and
		// not this handle.
		bool const readable = script.Open(path, kFileReadBinary) && script.Size() > 0;
		script.Close();
		if (!readable) {
			TFile::ReportUnreadable("Story script", path);
			continue;
		}
		// Each start-up file of the game is there to define functions or tables of the story:
		// one that runs but defines nothing (a file cut short inside its first comment) leaves
		// the story without them, and is told (a test's stand-ins may define nothing).
		size_t const before = countGlobals();
		// The tests run left to right: a script that failed is left to the host's own report, and
		// the globals are counted again only when the full data is expected. With 300 globals
		// before and 300 after, the file is reported. A file must therefore add at least one new
		// global name; one that only replaces existing globals or fills an existing table counts
		// as defining nothing.
		if (master->RunScript(path) && OvGUI::isWholeDataExpected() && countGlobals() == before)
			WriteDbgError("Story script %s defines nothing: it is cut short or damaged",
				path.c_str());
	}
}

// Counts by walking the whole global table, since Lua keeps no count for a table with named keys.
// The registered C++ functions and the libraries are included, so only the difference between two
// counts says something about a script.
size_t ScriptManager::countGlobals() const
{
	lua_State* L = getState();
	// Room for the three values on the stack during the walk: the table, the key and its value.
	lua_checkstack(L, 3);
	size_t count = 0;
	lua_pushglobaltable(L);
	lua_pushnil(L);
	while (lua_next(L, -2) != 0) {
		++count;
		// Takes off the value and leaves the key, which lua_next needs to find the following
		// entry. The key must not be changed in between. At the end lua_next pops the last key
		// itself, so only the table remains to be popped.
		lua_pop(L, 1);
	}
	lua_pop(L, 1);
	return count;
}

// A null prompt is ignored and leaves an earlier console in place. The names go into the master
// state, while the prompt runs its commands in a thread it asks for through the source set here.
void ScriptManager::setConsolePrompt(OvGUI::ConsolePrompt* prompt)
{
	if (!prompt)
		return;
	console = prompt;
	prompt->registerGlobals(getState());
	noteNames(registered, {"cout", "reload", "load"});
	prompt->setScriptThreadSource([this] { return getCharacterScriptThread(); });
}

// The session's groups. Each stores its object; the names of a group whose object has no
// script functions yet come with that object's functions (ScriptBindingTable lists them).
void ScriptManager::setParticleEngine(ParticleEngine* engine)
{
	// Null clears the stored pointer and registers nothing. Calling again with a new engine binds
	// each name afresh, and the new global replaces the one that pointed to the former engine. The
	// other setters that store their object ahead of a null test work the same way.
	particleEngine = engine;
	if (!engine)
		return;
	registerMember("createCannonParticles", engine, &ParticleEngine::luaCreateCannonParticles);
	registerMember("createInventorExplosionParticles", engine,
		&ParticleEngine::luaCreateInventorExplosionParticles);
	registerMember("createBuilding1ExplosionParticles", engine,
		&ParticleEngine::luaCreateBuilding1ExplosionParticles);
}

// There is no null test here, so the caller has to pass a live camera. The same holds for
// setToggleVisElsManager, setActiveScripts and setColourFader, which also register whatever
// pointer they get.
void ScriptManager::setCamera(Camera* camera)
{
	registerMember("setCameraTo", camera, &Camera::luaSetCameraTo);
	registerMember("getCameraPos", camera, &Camera::luaGetCameraPos);
	registerMember("panCameraTo", camera, &Camera::luaPanCameraTo);
	registerMember("cameraIsPanning", camera, &Camera::luaCameraIsPanning);
	registerMember("setCameraFollowCharacter", camera, &Camera::luaSetCameraFollowCharacter);
	registerMember("stopCameraFollowCharacter", camera, &Camera::luaStopCameraFollowCharacter);
	registerMember("isCameraFollowingCharacter", camera,
		&Camera::luaIsCameraFollowingCharacter);
	registerMember("moveCameraToDest", camera, &Camera::luaMoveCameraToDest);
}

void ScriptManager::setMissionManager(MissionManager* manager)
{
	missionManager = manager;
	if (!manager)
		return;
	using M = MissionManager;
	// The script's name beside the member it calls. The table is constant data built at compile
	// time; adding a function takes one line here, and the loop below turns it into a binding on
	// the manager given.
	static constexpr std::pair<char const*, int (M::*)(lua_State*)> kFunctions[] = {
		{"activateMission", &M::luaActivateMission},
		{"completeMission", &M::luaCompleteMission},
		{"isMissionActive", &M::luaIsMissionActive},
		{"isMissionComplete", &M::luaIsMissionComplete},
		{"addMarkerPosition", &M::luaAddMarkerPosition},
		{"addMarkerCharacter", &M::luaAddMarkerCharacter},
		{"addMarkerDoor", &M::luaAddMarkerDoor},
		{"addMarkerVehicle", &M::luaAddMarkerVehicle},
		{"addMarkerPickUp", &M::luaAddMarkerPickUp},
		{"addMarkerClickObject", &M::luaAddMarkerClickObject},
		{"removeMarker", &M::luaRemoveMarker},
		{"setMarkersVisible", &M::luaSetMarkersVisible},
		{"setMissionFreezeGame", &M::luaSetMissionFreezeGame},
		{"getDiedDuringMission", &M::luaGetDiedDuringMission},
		{"getTooManyActiveMissions", &M::luaGetTooManyActiveMissions},
		{"anySideMissionEverActive", &M::luaAnySideMissionEverActive},
	};
	for (auto const& [name, member] : kFunctions)
		registerMember(name, manager, member);
}

// The character functions in the table's order. "isCharacterFighting" comes twice: the second
// binding replaces the first.
void ScriptManager::setCharacterManager(CharacterManager* manager)
{
	if (!manager)
		return;
	using M = CharacterManager;
	static constexpr std::pair<char const*, int (M::*)(lua_State*)> kFunctions[] = {
		{"pathfindToPos", &M::luaPathfindToPos},
		{"isPathfinding", &M::luaIsPathfinding},
		{"getCharacterDisplayName", &M::luaGetCharacterDisplayName},
		{"charactersAreWithin", &M::luaCharactersAreWithin},
		{"getCharacterPos", &M::luaGetCharacterPos},
		{"characterWithinOfPoint", &M::luaCharacterWithinOfPoint},
		{"distanceBetweenCharacters", &M::luaDistanceBetweenCharacters},
		{"distanceToPoint", &M::luaDistanceToPoint},
		{"getCharacterLevel", &M::luaGetCharacterLevel},
		{"getCharacterFunctionalLevel", &M::luaGetCharacterFunctionalLevel},
		{"addCharacterPiece", &M::luaAddCharacterPiece},
		{"addCharacterMultiPiece", &M::luaAddCharacterMultiPiece},
		{"removeCharacterPiece", &M::luaRemoveCharacterPiece},
		{"clearCharacterPieces", &M::luaClearCharacterPieces},
		{"setSkinColour", &M::luaSetSkinColour},
		{"makeEnemies", &M::luaMakeEnemies},
		{"makeNotEnemies", &M::luaMakeNotEnemies},
		{"targetCharacter", &M::luaTargetCharacter},
		{"targetEachOther", &M::luaTargetEachOther},
		{"enterCombat", &M::luaEnterCombat},
		{"isCharacterAlive", &M::luaIsCharacterAlive},
		{"isCharacterIdle", &M::luaIsCharacterIdle},
		{"isCharacterFighting", &M::luaIsCharacterFighting},
		{"getCharacterFightTarget", &M::luaGetCharacterFightTarget},
		{"takeDamage", &M::luaTakeDamage},
		{"forceTakeDamage", &M::luaForceTakeDamage},
		{"giveHealth", &M::luaGiveHealth},
		{"getRatioHealth", &M::luaGetRatioHealth},
		{"setRatioHealth", &M::luaSetRatioHealth},
		{"setCharacterSlowDamage", &M::luaSetCharacterSlowDamage},
		{"placeCharacter", &M::luaPlaceCharacter},
		{"placeCharacterInDoor", &M::luaPlaceCharacterInDoor},
		{"sitCharacter", &M::luaSitCharacter},
		{"sitWalkCharacter", &M::luaSitWalkCharacter},
		{"ensureCharacterInLevel", &M::luaEnsureInLevel},
		{"ensureCharacterAroundPoint", &M::luaEnsureAroundPoint},
		{"faceCharacter", &M::luaFaceCharacter},
		{"faceDirection", &M::luaFaceDirection},
		{"getFacingDirection", &M::luaGetFacingDirection},
		{"playWalkAnimation", &M::luaPlayWalkAnimation},
		{"setMeleeWeapon", &M::luaSetMeleeWeapon},
		{"setRangedWeapon", &M::luaSetRangedWeapon},
		{"removeMeleeWeapon", &M::luaRemoveMeleeWeapon},
		{"removeRangedWeapon", &M::luaRemoveRangedWeapon},
		{"setUsingMeleeWeapon", &M::luaSetUsingMeleeWeapon},
		{"characterHasGoal", &M::luaCharacterHasGoal},
		{"addGoalGetToLevel", &M::luaAddGoalGetToLevel},
		{"addGoalGetThroughDoorToLevel", &M::luaAddGoalGetThroughDoorToLevel},
		{"addGoalGetToPoint", &M::luaAddGoalGetToPoint},
		{"addGoalGetToPointInLevel", &M::luaAddGoalGetToPointInLevel},
		{"addGoalDriveVehicle", &M::luaAddGoalDriveVehicle},
		{"addGoalSitInChair", &M::luaAddGoalSitInChair},
		{"clearGoals", &M::luaClearGoals},
		{"createTempCharacter", &M::luaCreateTempCharacter},
		{"deleteTempCharacter", &M::luaDeleteTempCharacter},
		{"setStatsCalculatorStatic", &M::luaSetStatsCalculatorStatic},
		{"setStatsCalculatorDynamic", &M::luaSetStatsCalculatorDynamic},
		{"setStatsCalculatorCustom", &M::luaSetStatsCalculatorCustom},
		{"recalcCharacterStats", &M::luaRecalcCharacterStats},
		{"setStatsAlwaysRecalc", &M::luaSetStatsAlwaysRecalc},
		{"setStatsNeverRecalc", &M::luaSetStatsNeverRecalc},
		{"setHasPersistentStats", &M::luaSetHasPersistentStats},
		{"setAllowPermanentDeath", &M::luaSetAllowPermanentDeath},
		{"setHasLootDrop", &M::luaSetHasLootDrop},
		{"setContainZone", &M::luaSetContainZone},
		{"getCharacterOwnedHorseName", &M::luaGetCharacterOwnedHorseName},
		{"hasOwnedHorse", &M::luaHasOwnedHorse},
		{"characterIsDriving", &M::luaCharacterIsDriving},
		{"setStateMessageIdle", &M::luaSetStateMessageIdle},
		{"setStateMessageFightWalk", &M::luaSetStateMessageFightWalk},
		{"reviveCharacter", &M::luaReviveCharacter},
		{"setWoman", &M::luaSetWoman},
		{"disableCharacterAI", &M::luaDisableCharacterAI},
		{"resetCharacterAI", &M::luaResetCharacterAI},
		{"setIgnoreAll", &M::luaSetIgnoreAll},
		{"setIgnoreFreeze", &M::luaSetIgnoreFreeze},
		{"setCharacterOverrideName", &M::luaSetCharacterOverrideName},
		{"drawMeleeWeapon", &M::luaDrawMeleeWeapon},
		{"getCharacterMeleeAttack", &M::luaGetMeleeAttack},
		{"getCharacterRangedAttack", &M::luaGetRangedAttack},
		{"getCharacterDefence", &M::luaGetDefence},
		{"getCharacterHonour", &M::luaGetHonour},
		{"setWalkSpeed", &M::luaSetWalkSpeed},
		{"getWalkSpeed", &M::luaGetWalkSpeed},
		{"getDefaultWalkSpeed", &M::luaGetDefaultWalkSpeed},
		{"isCharacterOnScreen", &M::luaIsCharacterOnScreen},
		{"isCharacterAllOnScreen", &M::luaIsCharacterAllOnScreen},
		{"characterExists", &M::luaCharacterExists},
		{"setMissionFaceDirection", &M::luaSetMissionFaceDirection},
		{"setMissionFaceCharacter", &M::luaSetMissionFaceCharacter},
		{"setMissionFaceNone", &M::luaSetMissionFaceNone},
		{"setBaseFaceDirection", &M::luaSetBaseFaceDirection},
		{"setBaseFaceCharacter", &M::luaSetBaseFaceCharacter},
		{"setBaseFaceNone", &M::luaSetBaseFaceNone},
		{"setMissionChatString", &M::luaSetMissionChatString},
		{"setMissionChatFunction", &M::luaSetMissionChatFunction},
		{"setMissionChatNone", &M::luaSetMissionChatNone},
		{"setBaseChatString", &M::luaSetBaseChatString},
		{"setBaseChatFunction", &M::luaSetBaseChatFunction},
		{"setBaseChatNone", &M::luaSetBaseChatNone},
		{"isCharacterFighting", &M::luaIsFighting},
		{"setRangedAttackDist", &M::luaSetRangedAttackDist},
		{"setLockRangedStill", &M::luaSetLockRangedStill},
		{"getDefaultRangedAttackDist", &M::luaGetDefaultRangedAttackDist},
		{"setBreadcrumbToPos", &M::luaSetBreadcrumbToPos},
		{"sweatParticles", &M::luaSweatParticles},
		{"heartParticles", &M::luaHeartParticles},
		{"outputCharacterPieces", &M::luaOutputCharacterPieces},
		{"setAvoidFight", &M::luaSetAvoidFight},
		{"getHasShoes", &M::luaGetHasShoes},
		{"getFightClickedOnCharacter", &M::luaGetFightClickedOnCharacter},
	};
	// Bound in table order, which decides between entries of the same name: "isCharacterFighting"
	// ends up calling luaIsFighting, the later entry, not luaIsCharacterFighting. Sorting the
	// table or moving either line could change which one scripts reach.
	for (auto const& [name, member] : kFunctions)
		registerMember(name, manager, member);
}

// The manager is not stored in a field here: its pointer lives only in the bindings.
// setCharacterManager, setVehicleManager, setInventory and setWatchManager do the same, so
// replacing such an object means calling its setter again.
void ScriptManager::setPickUpManager(PickUpManager* manager)
{
	if (!manager)
		return;
	registerMember("createItem", manager, &PickUpManager::luaCreateItem);
	registerMember("createMoney", manager, &PickUpManager::luaCreateMoney);
	registerMember("deletePickUpElement", manager, &PickUpManager::luaDeletePickUpElement);
	registerMember("pickUpElementExists", manager, &PickUpManager::luaPickUpElementExists);
	registerMember("getGoodDropPos", manager, &PickUpManager::luaGetGoodDropPos);
}
void ScriptManager::setVehicleManager(VehicleManager* manager)
{
	if (!manager)
		return;
	using V = VehicleManager;
	static constexpr std::pair<char const*, int (V::*)(lua_State*)> kFunctions[] = {
		{"placeVehicle", &V::luaPlaceVehicle},
		{"vehicleExists", &V::luaVehicleExists},
		{"addDriver", &V::luaAddDriver},
		{"removeDriver", &V::luaRemoveDriver},
		{"vehicleGoToPoint", &V::luaVehicleGoToPoint},
		{"vehicleGetAwayFromPoint", &V::luaVehicleGetAwayFromPoint},
		{"setOwnedHorse", &V::luaSetOwnedHorse},
		{"removeOwnedHorse", &V::luaRemoveOwnedHorse},
		{"getHorseQuality", &V::luaGetHorseQuality},
		{"getHorseDisplayQuality", &V::luaGetHorseDisplayQuality},
		{"setHorseQuality", &V::luaSetHorseQuality},
		{"getHorseBuyPrice", &V::luaGetHorseBuyPrice},
		{"getHorseSellPrice", &V::luaGetHorseSellPrice},
		{"getHorseQualityBuyPrice", &V::luaGetHorseQualityBuyPrice},
		{"isHorseBuyable", &V::luaIsHorseBuyable},
		{"isHorseSellable", &V::luaIsHorseSellable},
		{"getVehiclePos", &V::luaGetVehiclePos},
		{"setHorseToDealer", &V::luaSetHorseToDealer},
		{"removeHorseDealer", &V::luaRemoveHorseDealer},
		{"lockHorseMovement", &V::luaLockHorseMovement},
		{"ensureHorseCloseToCharacter", &V::luaEnsureHorseCloseToCharacter},
		{"placeCharactersHorseClose", &V::luaPlaceCharactersHorseClose},
		{"putCharacterInPlaceOnHorse", &V::luaPutCharacterInPlaceOnHorse},
		{"isHorseMoving", &V::luaIsHorseMoving},
		{"distanceToVehicle", &V::luaDistanceToVehicle},
		{"vehicleFaceDirection", &V::luaVehicleFaceDirection},
	};
	for (auto const& [name, member] : kFunctions)
		registerMember(name, manager, member);
}

void ScriptManager::setDoorManager(DoorManager* manager)
{
	doorManager = manager;
	if (!manager)
		return;
	registerMember("setDoorTarget", manager, &DoorManager::luaSetDoorTarget);
	registerMember("setDoorClosed", manager, &DoorManager::luaSetDoorClosed);
	registerMember("getBlueDoorColourR", manager, &DoorManager::luaGetBlueDoorColourR);
	registerMember("getBlueDoorColourG", manager, &DoorManager::luaGetBlueDoorColourG);
	registerMember("getBlueDoorColourB", manager, &DoorManager::luaGetBlueDoorColourB);
	registerMember("getBlueDoorColourA", manager, &DoorManager::luaGetBlueDoorColourA);
}

void ScriptManager::setGameWindow(StorySession* window)
{
	// The game window's functions are its own to list (GameWindow::registerScriptFunctions).
	if (window)
		window->registerScriptFunctions(*this);
}

void ScriptManager::setBubbleManager(BubbleManager* manager)
{
	bubbleManager = manager;
	if (!manager)
		return;
	registerMember("characterSay", manager, &BubbleManager::luaCharacterSay);
	registerMember("characterThink", manager, &BubbleManager::luaCharacterThink);
	registerMember("spritePosSay", manager, &BubbleManager::luaSpritePosSay);
	registerMember("characterHasOpenBubble", manager, &BubbleManager::luaCharacterHasOpenBubble);
	registerMember("closeCharacterBubble", manager, &BubbleManager::luaCloseCharacterBubble);
	registerMember("isBubbleOpen", manager, &BubbleManager::luaIsBubbleOpen);
	registerMember("bubbleOptionPressed", manager, &BubbleManager::luaBubbleOptionPressed);
	registerMember("bubbleDone", manager, &BubbleManager::luaBubbleDone);
	registerMember("setBubbleToBackgroundOpacity", manager,
		&BubbleManager::luaSetBubbleToBackgroundOpacity);
	registerMember("setBubbleToDefaultOpacity", manager,
		&BubbleManager::luaSetBubbleToDefaultOpacity);
	registerMember("deleteBubble", manager, &BubbleManager::luaDeleteBubble);
	registerMember("autoDeleteBubble", manager, &BubbleManager::luaAutoDeleteBubble);
	registerMember("setBubbleChatWith", manager, &BubbleManager::luaSetBubbleChatWith);
	registerMember("setWaitingForTalk", manager, &BubbleManager::luaSetWaitingForTalk);
	registerMember("hasWaitingTalkOccured", manager, &BubbleManager::luaHasWaitingTalkOccured);
	registerMember("setDoneWaitingTalk", manager, &BubbleManager::luaSetDoneWaitingTalk);
	registerMember("setNumClickTutBubbles", manager, &BubbleManager::luaSetNumClickTutBubbles);
}

void ScriptManager::setTriggerAreaManager(TriggerAreaManager* manager)
{
	triggerAreaManager = manager;
	if (!manager)
		return;
	registerMember("addTriggerArea", manager, &TriggerAreaManager::luaAddTriggerArea);
	registerMember("removeTriggerArea", manager, &TriggerAreaManager::luaRemoveTriggerArea);
	registerMember("triggerAreaTriggered", manager,
		&TriggerAreaManager::luaTriggerAreaTriggered);
}

void ScriptManager::setOverrideSavePosManager(OverrideSavePosManager* manager)
{
	overrideSavePosManager = manager;
	if (!manager)
		return;
	registerMember("createOverrideSavePos", manager,
		&OverrideSavePosManager::luaCreateOverrideSavePos);
	registerMember("setOverrideSaveArea", manager, &OverrideSavePosManager::luaSetOverrideSaveArea);
	registerMember("setOverrideSaveLevel", manager,
		&OverrideSavePosManager::luaSetOverrideSaveLevel);
	registerMember("removeOverrideSavePos", manager,
		&OverrideSavePosManager::luaRemoveOverrideSavePos);
}

void ScriptManager::setDoorLockManager(DoorLockManager* manager)
{
	doorLockManager = manager;
	if (!manager)
		return;
	registerMember("addDoorLock", manager, &DoorLockManager::luaAddDoorLock);
	registerMember("lockInLevel", manager, &DoorLockManager::luaLockInLevel);
	registerMember("removeDoorLock", manager, &DoorLockManager::luaRemoveDoorLock);
	registerMember("doorLockTriggered", manager, &DoorLockManager::luaDoorLockTriggered);
}

void ScriptManager::setScriptableWidgets(ScriptableWidgets* widgets)
{
	scriptableWidgets = widgets;
	if (!widgets)
		return;
	using W = ScriptableWidgets;
	registerMember("addLabel", widgets, &W::luaAddLabel);
	registerMember("addTextButton", widgets, &W::luaAddTextButton);
	registerMember("removeWindow", widgets, &W::luaRemoveWindow);
	registerMember("setLabelText", widgets, &W::luaSetLabelText);
	registerMember("setLabelFont", widgets, &W::luaSetLabelFont);
	registerMember("setLabelAlign", widgets, &W::luaSetLabelAlign);
	registerMember("setLabelColour", widgets, &W::luaSetLabelColour);
	registerMember("setLabelShadow", widgets, &W::luaSetLabelShadow);
	registerMember("setLabelShadowColour", widgets, &W::luaSetLabelShadowColour);
	registerMember("setTextButtonText", widgets, &W::luaSetTextButtonText);
	registerMember("getButtonReleased", widgets, &W::luaGetButtonReleased);
	registerMember("setWindowOpacity", widgets, &W::luaSetWindowOpacity);
	registerMember("setWindowAlign", widgets, &W::luaSetWindowAlign);
	registerMember("setWindowPos", widgets, &W::luaSetWindowPos);
	registerMember("setWindowSize", widgets, &W::luaSetWindowSize);
}

void ScriptManager::setClickObjectElementManager(ClickObjectElementManager* manager)
{
	clickObjectElementManager = manager;
	if (!manager)
		return;
	using M = ClickObjectElementManager;
	registerMember("getClickObjectID", manager, &M::luaGetClickObjectID);
	registerMember("setClickObjectTileState", manager, &M::luaSetClickObjectTileState);
	registerMember("getClickObjectTileState", manager, &M::luaGetClickObjectTileState);
	registerMember("setTimeToReset", manager, &M::luaSetTimeToReset);
	registerMember("resetClickObject", manager, &M::luaResetClickObject);
	registerMember("setNoResetClickObject", manager, &M::luaSetNoResetClickObject);
	registerMember("getClickObjectPos", manager, &M::luaGetClickObjectPos);
	registerMember("getClickObjectLevel", manager, &M::luaGetClickObjectLevel);
	registerMember("setClickObjectHighlightable", manager, &M::luaSetClickObjectHighlightable);
	registerMember("distanceToClickObject", manager, &M::luaDistanceToClickObject);
	registerMember("getDropOffsetX", manager, &M::luaGetDropOffsetX);
	registerMember("getDropOffsetY", manager, &M::luaGetDropOffsetY);
	registerMember("getDropWidth", manager, &M::luaGetDropWidth);
	registerMember("getDropHeight", manager, &M::luaGetDropHeight);
}

void ScriptManager::setToggleVisElsManager(ToggleVisElsManager* manager)
{
	registerMember("setToggleVisElsVisible", manager,
		&ToggleVisElsManager::luaSetToggleVisElsVisible);
}

void ScriptManager::setRandomEncounters(RandomEncounters* encounters)
{
	randomEncounters = encounters;
	if (encounters)
		registerMember("setEncounterFreezeGame", encounters,
			&RandomEncounters::luaSetEncounterFreezeGame);
}

void ScriptManager::setScriptElementManager(ScriptElementManager* manager)
{
	scriptElementManager = manager;
	if (!manager)
		return;
	using M = ScriptElementManager;
	// Scripts hold elements by id, and an id is a slot that is used again. With elements 0, 1 and
	// 2, deleting 1 makes the next creation return 1, so a script that kept the old id would then
	// address the new element. It should also look for -1, which means that the limit was reached
	// and nothing was made.
	registerMember("createScriptElement", manager, &M::luaCreateScriptElement);
	registerMember("deleteScriptElement", manager, &M::luaDeleteScriptElement);
	registerMember("setScriptElementImageMapCell", manager, &M::luaSetScriptElementImageMapCell);
	registerMember("setScriptElementAngle", manager, &M::luaSetScriptElementAngle);
	registerMember("setScriptElementDrawPointY", manager, &M::luaSetScriptElementDrawPointY);
	registerMember("placeScriptElementInLevel", manager, &M::luaPlaceScriptElementInLevel);
	registerMember("placeScriptElement", manager, &M::luaPlaceScriptElement);
}

void ScriptManager::setWeatherManager(WeatherManager* manager)
{
	weatherManager = manager;
	if (!manager)
		return;
	registerMember("addWeatherSpot", manager, &WeatherManager::luaAddWeatherSpot);
	registerMember("removeWeatherSpot", manager, &WeatherManager::luaRemoveWeatherSpot);
	registerMember("setWeatherSpotDark", manager, &WeatherManager::luaSetWeatherSpotDark);
	registerMember("setRain", manager, &WeatherManager::luaSetRain);
	registerMember("setLightning", manager, &WeatherManager::luaSetLightning);
	registerMember("enableRainSound", manager, &WeatherManager::luaEnableRainSound);
}

void ScriptManager::setAmbientSoundManager(AmbientSoundManager* manager)
{
	ambientSoundManager = manager;
	if (!manager)
		return;
	registerMember("enableAmbientSoundType", manager,
		&AmbientSoundManager::luaEnableAmbientSoundType);
}

void ScriptManager::setActiveScripts(ActiveScripts* scripts)
{
	activeScripts = scripts;
	registerMember("activateScript", scripts, &ActiveScripts::luaActivateScript);
	registerMember("activateScriptMessage", scripts, &ActiveScripts::luaActivateScriptMessage);
}

void ScriptManager::setInventory(Inventory* inventory)
{
	if (!inventory)
		return;
	using I = Inventory;
	static constexpr std::pair<char const*, int (I::*)(lua_State*)> kFunctions[] = {
		{"numOfItemType", &I::luaNumOfItemType},
		{"getIndexOfItemType", &I::luaGetIndexOfItemType},
		{"getInventoryItemPos", &I::luaGetInventoryItemPos},
		{"getMoney", &I::luaGetMoney},
		{"removeItemFromInventory", &I::luaRemoveItemFromInventory},
		{"setInventoryItem", &I::luaSetInventoryItem},
		{"addMoney", &I::luaAddMoney},
		{"removeMoney", &I::luaRemoveMoney},
		{"equipItem", &I::luaEquipItem},
		{"unequipItem", &I::luaUnequipItem},
		{"isItemEquipped", &I::luaIsItemEquipped},
		{"hasUnequippedItemType", &I::luaHasUnequippedItemType},
		{"hasEquippedItemType", &I::luaHasEquippedItemType},
		{"removeUnequippedItemType", &I::luaRemoveUnequippedItemType},
		{"hasEquippedType", &I::luaHasEquippedType},
		{"hasUnbrokenMeleeWeapon", &I::luaHasUnbrokenMeleeWeapon},
		{"hasRangedWeapon", &I::luaHasRangedWeapon},
		{"forceKeepRangedWeapon", &I::luaForceKeepRangedWeapon},
		{"ensureRangedIsEquipped", &I::luaEnsureRangedIsEquipped},
		{"getAEquippedItem", &I::luaGetAEquippedItem},
		{"getEquippedItem", &I::luaGetEquippedItem},
		{"getBestItem", &I::luaGetBestItem},
		{"forceHasEquipMusket", &I::luaForceHasEquipMusket},
		{"getPlayerClothingHonour", &I::luaGetPlayerClothingHonour},
	};
	for (auto const& [name, member] : kFunctions)
		registerMember(name, inventory, member);
}
void ScriptManager::setWatchManager(WatchManager* manager)
{
	if (!manager)
		return;
	registerMember("addWatchCharacterUnlimited", manager,
		&WatchManager::luaAddWatchCharacterUnlimited);
	registerMember("addWatchCharacterTimed", manager, &WatchManager::luaAddWatchCharacterTimed);
	registerMember("removeWatchCharacter", manager, &WatchManager::luaRemoveWatchCharacter);
	// The vehicle names are bound to the same members as the character names, so the manager
	// cannot tell from a call which of the two a script used. Giving vehicles a behaviour of their
	// own would take separate members.
	registerMember("addWatchVehicleUnlimited", manager,
		&WatchManager::luaAddWatchCharacterUnlimited);
	registerMember("addWatchVehicleTimed", manager, &WatchManager::luaAddWatchCharacterTimed);
	registerMember("removeWatchVehicle", manager, &WatchManager::luaRemoveWatchCharacter);
	registerMember("getWatchInfo", manager, &WatchManager::luaGetWatchInfo);
}

void ScriptManager::setComicManager(ComicManager* manager)
{
	comicManager = manager;
	if (!manager)
		return;
	registerMember("createComic", manager, &ComicManager::luaCreateComic);
	registerMember("addText", manager, &ComicManager::luaAddText);
	registerMember("addMouseOver", manager, &ComicManager::luaAddMouseOver);
	registerMember("isComicShowing", manager, &ComicManager::luaIsComicShowing);
	registerMember("setComicFadeFrom", manager, &ComicManager::luaSetComicFadeFrom);
	registerMember("setComicFadeTo", manager, &ComicManager::luaSetComicFadeTo);
}

void ScriptManager::setHeartMakerManager(HeartMakerManager* manager)
{
	heartMakerManager = manager;
	if (!manager)
		return;
	registerMember("addHeartMaker", manager, &HeartMakerManager::luaAddHeartMaker);
	registerMember("removeHeartMaker", manager, &HeartMakerManager::luaRemoveHeartMaker);
	registerMember("addTimedHeartMaker", manager, &HeartMakerManager::luaAddTimedHeartMaker);
}

void ScriptManager::setColourFader(ColourFader* fader)
{
	registerMember("setFadeColour", fader, &ColourFader::luaSetColour);
	registerMember("fadeToColour", fader, &ColourFader::luaFadeToColour);
	registerMember("fadeFromColour", fader, &ColourFader::luaFadeFromColour);
	registerMember("isFading", fader, &ColourFader::luaIsFading);
	registerMember("setFadeFull", fader, &ColourFader::luaSetFadeFull);
	registerMember("setFadeNone", fader, &ColourFader::luaSetFadeNone);
	registerMember("setFadeRatio", fader, &ColourFader::luaSetFadeRatio);
	registerMember("getFadeRatio", fader, &ColourFader::luaGetFadeRatio);
}

// ---- variables ----

bool ScriptManager::getLuaBooleanVariable(str name) const
{
	// Looks the name up with find, which adds nothing for an unknown name, so reading never grows
	// the map or the byte count. An unknown variable reads as false; only
	// getLuaBooleanVariableExists tells it from one that was set to false.
	auto it = booleans.find(name);
	return it != booleans.end() && it->second;
}

bool ScriptManager::getLuaBooleanVariableExists(str name) const
{
	// Looks only among the booleans. The four kinds have separate maps, so one name can be a
	// boolean and an int at the same time, with values that do not affect each other.
	return booleans.count(name) != 0;
}

namespace {

// Names are logged up to this length.
constexpr int32_t kLoggedNameLength = 64;

// The bytes a kept value counts for beside its variable's own (see kMaxKeptBytes).
uint64_t keptValueBytes(str const& text)
{
	return text.length();
}

// Taken for bool, int and float, whose size is already covered by the fixed amount per variable.
// For a str both overloads fit equally well, and C++ then prefers the one that is not a template.
template <class Number>
uint64_t keptValueBytes(Number)
{
	return 0;
}

} // namespace

// The one way into the four maps, which keeps keptBytes equal to the summed cost of the variables
// held. A write past the limit is refused as a whole: neither the map nor the total changes. The
// result is true when the variable is there afterwards as asked, including one left alone by
// onlyIfMissing. Code that wrote to a map directly would break the total.
template <class Map, class Value>
bool ScriptManager::keep(Map& map, str const& name, Value const& value, uint64_t valueBytes,
	char const* setter, bool onlyIfMissing)
{
	auto const it = map.find(name);
	if (onlyIfMissing && it != map.end())
		return true;
	auto const cost = [](str const& key, uint64_t bytes) {
		return uint64_t(key.length()) + bytes + kKeptVariableBytes;
	};
	// Replacing a value gives back its old cost first. A text variable named "name" going from 5
	// to 8 bytes gives up 4 + 5 and takes 4 + 8, with the fixed amount cancelling out, so the
	// total grows by 3. The subtraction cannot go below zero, since the old cost was added when
	// the variable was kept.
	uint64_t const before = it == map.end() ? 0 : cost(name, keptValueBytes(it->second));
	uint64_t const after = keptBytes - before + cost(name, valueBytes);
	// A total of exactly the limit is still accepted.
	if (after > keptBytesLimit) {
		// A null setter means that a save is being loaded: each variable that does not fit is
		// noted and skipped, and loading goes on. For a script's call the refusal is told once,
		// with one flag shared by all setters, because a script may repeat the call every frame.
		if (!setter) {
			TDbgFileReport::Note("the variable %s passes the %llu bytes the scripts may keep; "
				"skipped", name.substr(0, kLoggedNameLength).c_str(),
				static_cast<unsigned long long>(keptBytesLimit));
		} else if (!keptRefusalTold) {
			keptRefusalTold = true;
			WriteDbgError("ScriptManager: %s(\"%s\") refused: what the scripts keep would pass "
				"%llu bytes; the variable keeps its value (told once a session)", setter,
				name.substr(0, kLoggedNameLength).c_str(),
				static_cast<unsigned long long>(keptBytesLimit));
		}
		return false;
	}
	// Reached only when the value fits. The total and the map change together here, so a refusal
	// above leaves both untouched.
	keptBytes = after;
	map[name] = value;
	return true;
}

void ScriptManager::setLuaBooleanVariable(str name, bool value)
{
	keep(booleans, name, value, 0, "setBoolean");
}

void ScriptManager::setLuaBooleanVariableIfNotExists(str name, bool value)
{
	// The last argument makes an existing variable win, even when its value is false. The setter's
	// name serves only for the message about a refusal.
	keep(booleans, name, value, 0, "setBoolean", true);
}

int ScriptManager::getLuaIntVariable(str name) const
{
	auto it = ints.find(name);
	// An unknown int reads as 0, so a counter can be read before it was ever set.
	return it == ints.end() ? 0 : it->second;
}

bool ScriptManager::getLuaIntVariableExists(str name) const
{
	return ints.count(name) != 0;
}

void ScriptManager::setLuaIntVariable(str name, int value)
{
	keep(ints, name, value, 0, "setInt");
}

void ScriptManager::setLuaIntVariableIfNotExists(str name, int value)
{
	keep(ints, name, value, 0, "setInt", true);
}

float ScriptManager::getLuaFloatVariable(str name) const
{
	auto it = floats.find(name);
	return it == floats.end() ? 0.0f : it->second;
}

bool ScriptManager::getLuaFloatVariableExists(str name) const
{
	return floats.count(name) != 0;
}

// Refuses what a save could not carry and rounds the rest before keeping it. 0.1234567 becomes the
// text "0.123457" and is kept as the float nearest to that, so a script can read back a slightly
// different number than it set at once, not only after loading.
void ScriptManager::setLuaFloatVariable(str name, float value)
{
	// A save writes the number's decimal text: "nan" or "inf" would read back as no number,
	// and the game would call its own save damaged.
	if (!std::isfinite(value)) {
		if (!nonFiniteRefusalTold) {
			nonFiniteRefusalTold = true;
			WriteDbgWarning("ScriptManager: setFloat(\"%s\") refused: the value is no finite "
				"number; the variable keeps its value (told once a session)",
				name.substr(0, kLoggedNameLength).c_str());
		}
		return;
	}
	// What the save's six decimals give back (1e-7 comes back as 0), kept as the value, so
	// that the next session reads what this one had.
	keep(floats, name, OvGUI::stringToFloat(floatText(value)), 0, "setFloat");
}

str ScriptManager::getLuaStringVariable(str name) const
{
	auto it = strings.find(name);
	return it == strings.end() ? str() : it->second;
}

void ScriptManager::setLuaStringVariable(str name, str value)
{
	// The length given here has to be the same measure that keptValueBytes takes of a stored text.
	// Otherwise a later replacement would give back a different cost than was added, and the total
	// would drift.
	keep(strings, name, value, value.length(), "setStringVar");
}

// ---- saved variables ----

str ScriptManager::floatText(float value)
{
	// Formatted here, not through printf, so that the decimal point is a full stop whatever
	// the user's locale; the largest float takes 46 characters.
	char buffer[64];
	// Six decimals in fixed notation, never an exponent: 2.5 gives "2.500000". Going from float to
	// double is exact, so the digits are those of the float itself.
	auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
		std::chars_format::fixed, 6);
	if (result.ec != std::errc())
		return str("0.000000");
	// std::to_chars writes no terminating zero, so the length comes from the end pointer it
	// returns.
	return str(buffer, static_cast<uint32_t>(result.ptr - buffer));
}

namespace {

// One saved variable as an element with a name and a value, both as text. The kind given as the
// element's name is for the reader of the file: readGroup ignores it and goes by the group the
// element stands in.
OvGUI::XmlElement variableElement(char const* kind, str const& name, str const& value)
{
	OvGUI::XmlElement element(kind);
	element.setAttribute("name", name);
	element.setAttribute("value", value);
	return element;
}

// The first child of that name (invalid when there is none).
OvGUI::XmlElement firstChild(OvGUI::XmlElement& element, char const* name)
{
	// The iteration position belongs to the element, so it is reset before the search, to start at
	// the first child, and again after it, so that the next user does not start in the middle.
	element.resetIterateChildren();
	OvGUI::XmlElement child = element.iterateChildren(str(name));
	element.resetIterateChildren();
	return child;
}

// Calls read(name, valueElement) for every child of the group, whatever its element name.
template <class Read>
void readGroup(OvGUI::XmlElement& element, char const* group, Read read)
{
	OvGUI::XmlElement list = firstChild(element, group);
	if (!list.isValid())
		return;
	list.resetIterateChildren();
	for (OvGUI::XmlElement child = list.iterateChildren(); child.isValid();
		 child = list.iterateChildren()) {
		// Declared inside the loop, so that a child cannot take over the name read from the one
		// before it.
		str name;
		child.queryStringAttribute("name", name);
		read(name, child);
	}
}

} // namespace

// Writes one group for each kind, even when it is empty. The group names, the "name" and "value"
// attributes and the text "true" have to match what readSaveVarsXML looks for; changing one of
// them on one side alone would lose the variables of existing saves.
void ScriptManager::writeSaveVarsXML(OvGUI::XmlElement& element) const
{
	if (!element.isValid())
		return;
	OvGUI::XmlElement booleanList("booleans");
	for (auto const& [name, value] : booleans) {
		OvGUI::XmlElement child = variableElement("boolean", name, value ? "true" : "false");
		booleanList.insertEndChild(child);
	}
	element.insertEndChild(booleanList);

	OvGUI::XmlElement intList("ints");
	for (auto const& [name, value] : ints) {
		OvGUI::XmlElement child = variableElement("int", name, OvGUI::intToString(value));
		intList.insertEndChild(child);
	}
	element.insertEndChild(intList);

	OvGUI::XmlElement floatList("floats");
	for (auto const& [name, value] : floats) {
		OvGUI::XmlElement child = variableElement("float", name, floatText(value));
		floatList.insertEndChild(child);
	}
	element.insertEndChild(floatList);

	OvGUI::XmlElement stringList("strings");
	for (auto const& [name, value] : strings) {
		OvGUI::XmlElement child = variableElement("string", name, value);
		stringList.insertEndChild(child);
	}
	element.insertEndChild(stringList);
}

// Puts the saved variables into the maps through keep, so a save is held to the same byte limit as
// the scripts. A group that is absent is passed over. The groups load in a fixed order against one
// shared budget, so texts, which come last, are the first to be skipped when it runs out, though a
// smaller one after a skipped one may still fit.
void ScriptManager::readSaveVarsXML(OvGUI::XmlElement& element)
{
	if (!element.isValid())
		return;
	// Nothing is cleared: variables the file does not name keep their values.
	readGroup(element, "booleans", [this](str const& name, OvGUI::XmlElement& child) {
		str value;
		child.queryStringAttribute("value", value);
		// Only the text "true" loads as true; any other text loads as false. The null setter marks
		// this as loading, which makes keep note each refused variable instead of using the
		// once-a-session message.
		keep(booleans, name, value == str("true"), 0, nullptr);
	});
	readGroup(element, "ints", [this](str const& name, OvGUI::XmlElement& child) {
		// Starts at 0, so that is what gets kept if the query leaves the number unset.
		int value = 0;
		child.queryIntAttribute("value", value);
		keep(ints, name, value, 0, nullptr);
	});
	readGroup(element, "floats", [this](str const& name, OvGUI::XmlElement& child) {
		// A text that is no number is told in the file's line; 0 is used.
		float value = 0.0f;
		child.queryFloatAttribute("value", value);
		keep(floats, name, value, 0, nullptr);
	});
	readGroup(element, "strings", [this](str const& name, OvGUI::XmlElement& child) {
		str value;
		child.queryStringAttribute("value", value);
		keep(strings, name, value, value.length(), nullptr);
	});
}

// ---- script functions ----

int ScriptManager::luaRoundToInt(lua_State* L, int index)
{
	return LuaRoundToInt(L, index);
}

int ScriptManager::luaDASSERT(lua_State* L)
{
	(void)LuaBind::GetBool(L, 1);
	// The condition was read and dropped: a false one neither stops the script nor is logged here,
	// so script code after a DASSERT runs in either case.
	return 0;
}

int ScriptManager::luaDEBUG_OUTPUT(lua_State*)
{
	// Prints nothing and ignores its arguments. It has to stay registered all the same, since a
	// script calling an undefined global would stop with an error.
	return 0;
}

int ScriptManager::luaGetBoolean(lua_State* L)
{
	// A script gets false for an unknown name, never nil, so it has to ask getBooleanExists to
	// tell the two apart.
	lua_pushboolean(L, getLuaBooleanVariable(LuaBind::GetString(L, 1)));
	return 1;
}

int ScriptManager::luaGetBooleanExists(lua_State* L)
{
	lua_pushboolean(L, getLuaBooleanVariableExists(LuaBind::GetString(L, 1)));
	return 1;
}

int ScriptManager::luaSetBoolean(lua_State* L)
{
	// No result goes back, so a script is not told when keep refuses the value; it would have to
	// read the variable again to find out.
	setLuaBooleanVariable(LuaBind::GetString(L, 1), LuaBind::GetBool(L, 2));
	return 0;
}

int ScriptManager::luaGetInt(lua_State* L)
{
	lua_pushinteger(L, getLuaIntVariable(LuaBind::GetString(L, 1)));
	return 1;
}

int ScriptManager::luaSetInt(lua_State* L)
{
	// A save holds a whole number of 32 bits: a number beyond them (an infinity, or one that
	// is no number at all) is held to the nearest end of them (0 for no number), as every
	// whole-number argument is, and told.
	double const number = LuaBind::GetNumber(L, 2);
	// Adding a half and rounding down sends ties upwards: 2.5 gives 3 and -2.5 gives -2. This copy
	// serves only to decide about the message; the number stored comes from luaRoundToInt.
	// 2147483647.4 still rounds to the largest int, while 2147483647.5 rounds to one above it and
	// is told.
	double const rounded = std::floor(number + 0.5);
	int const used = luaRoundToInt(L, 2);
	// Written as "not within the range" because a NaN fails every comparison: asking whether the
	// number is below or above the ends would let it through untold. The flag silences only the
	// message; later numbers out of range are still held to the range.
	if (!(rounded >= double(INT32_MIN) && rounded <= double(INT32_MAX)) && !intRangeTold) {
		intRangeTold = true;
		WriteDbgWarning("ScriptManager: setInt(\"%s\"): %.14g is no whole number from %d to %d; %d "
			"used (told once a session)",
			LuaBind::GetString(L, 1).substr(0, kLoggedNameLength).c_str(), number, INT32_MIN,
			INT32_MAX, used);
	}
	// The adjusted number is stored even when it was out of range, unlike setFloat, which leaves
	// the variable as it was when the value is not finite.
	setLuaIntVariable(LuaBind::GetString(L, 1), used);
	return 0;
}

int ScriptManager::luaGetFloat(lua_State* L)
{
	// Widening to Lua's number shows the float's own precision: after setFloat with 0.1 a script
	// reads about 0.10000000149, so comparing it with 0.1 for equality fails.
	lua_pushnumber(L, static_cast<lua_Number>(getLuaFloatVariable(LuaBind::GetString(L, 1))));
	return 1;
}

int ScriptManager::luaSetFloat(lua_State* L)
{
	// Narrowed by toFloat first, so a number such as 1e39 arrives as infinity and is refused with
	// the other values that are not finite, instead of being stored as the largest float.
	setLuaFloatVariable(LuaBind::GetString(L, 1), toFloat(LuaBind::GetNumber(L, 2)));
	return 0;
}

int ScriptManager::luaGetString(lua_State* L)
{
	pushText(L, getLuaStringVariable(LuaBind::GetString(L, 1)));
	return 1;
}

int ScriptManager::luaSetString(lua_State* L)
{
	// The text is handed on, and saved, up to its first zero byte: the variable would give back
	// less than was set, so such a text is not kept.
	size_t length = 0;
	if (lua_type(L, 2) == LUA_TSTRING && std::strlen(lua_tolstring(L, 2, &length)) != length) {
		if (!zeroByteRefusalTold) {
			zeroByteRefusalTold = true;
			WriteDbgWarning("ScriptManager: setStringVar(\"%s\") refused: the text holds a zero "
				"byte; the variable keeps its value (told once a session)",
				LuaBind::GetString(L, 1).substr(0, kLoggedNameLength).c_str());
		}
		return 0;
	}
	// The text's length counts towards the byte limit, so keep can still refuse it here; the
	// variable then holds its former text and the script gets no result either way.
	setLuaStringVariable(LuaBind::GetString(L, 1), LuaBind::GetString(L, 2));
	return 0;
}
