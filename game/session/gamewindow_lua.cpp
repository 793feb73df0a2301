#include "game/levels/debugoverlays.h"
#include "game/session/gamewindow.h"

#include "base/debug.h"
#include "game/characters/characterelement.h"
#include "game/characters/charactermanager.h"
#include "game/characters/combatengine.h"
#include "game/characters/weapon.h"
#include "game/economy/inventory.h"
#include "game/economy/inventorymatrix.h"
#include "game/economy/inventoryscreen.h"
#include "game/economy/itemtypes.h"
#include "game/levels/elementengine.h"
#include "game/levels/level.h"
#include "game/session/ointmentbutton.h"
#include "game/levels/options.h"
#include "game/session/playerhealthbar.h"
#include "game/session/sessionprofiles.h"
#include "game/session/weapontoggle.h"
#include "game/story/scriptmanager.h"
#include "toolkit/pictures/chunkedimage.h"
#include "toolkit/widgets/graphicbutton.h"
#include "toolkit/core/manager.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/core/transition.h"
#include "toolkit/files/utils.h"

#include "app/platform.h"
#include "script/luabind.h"

#include <lua.hpp>

#include <cmath>

// The game window's script functions beyond saving and the levels: the session, the player's
// controls, the screens, the HUD, the weapons, the combat engine's concentration lapses, the
// tutorials and the two-part edition. Every argument is read through LuaBind, so a missing or
// mistyped one reads as 0, the empty text or false and no function raises a Lua error.

namespace {

// The player may click a lapsing enemy this long once lapses are forced to last.
constexpr double kIndefiniteClickTime = 1000000000.0;

// The screen "inventory" shown in that mode.
bool inventoryShowing(int mode)
{
	InventoryScreen* inventory = InventoryScreen::find();
	auto* window = dynamic_cast<OvGUI::Window*>(inventory);
	return window && window->isVisible() && inventory->getInvType() == mode;
}

// The character named at index; with orPlayer, the player when the argument is no name
// (absent, nil or any value other than a string or number).
CharacterElement* scriptCharacter(GameWindow const& game, lua_State* L, int index, bool orPlayer)
{
	CharacterManager* characters = game.getCharacterManager();
	if (!characters)
		return nullptr;
	if (orPlayer && !lua_isstring(L, index))
		return characters->getPlayerCharacter();
	return characters->getCharacter(LuaBind::GetString(L, index));
}

Weapon* rangedWeapon(CharacterElement* character)
{
	return character ? character->getRangedWeapon() : nullptr;
}

} // namespace

// ---- developer tools ----

bool GameWindow::developerToolsEnabled()
{
	return TPlatform::IsEnabled(TPlatform::kCheatMode);
}

int GameWindow::saveAllLevels()
{
	OvGUI::Pathnames* paths = OvGUI::Pathnames::instance();
	str const source = paths->getLevels();
	str const target = paths->getPreferences() + kSavedLevelsFolder;
	std::vector<str> files;
	paths->getAllFilesInFolder(source, files);
	// The level files are named relative to the levels folder: while a level is written, that
	// folder is the target, and it is the data's folder again before anything else runs.
	struct LevelsFolder {
		OvGUI::Pathnames* paths;
		str kept;
		LevelsFolder(OvGUI::Pathnames* p, str const& folder) : paths(p), kept(p->getLevels())
		{
			paths->setLevels(folder);
		}
		~LevelsFolder() { paths->setLevels(kept); }
	};
	OvGUI::Window* editor = screen("leveleditor");
	int written = 0;
	for (str const& file : files) {
		if (!OvGUI::fileHasExtension(file, ".xml"))
			continue;
		str const name = file.substr(0, file.length() - 4);
		auto level = std::make_unique<Level>(editor ? editor : this, nullptr);
		// A level read only in part refuses to be saved; its load has said what was wrong.
		level->load(true, name);
		bool saved = false;
		{
			LevelsFolder writing(paths, target);
			saved = level->save(name);
		}
		if (saved)
			++written;
		else
			WriteDbgWarning("GameWindow: saveAllLevels could not write the level %s to %s",
				name.c_str(), target.c_str());
	}
	WriteDbg("GameWindow: saveAllLevels wrote %d level pairs to %s", written, target.c_str());
	return written;
}

// ---- level and session ----

// getNumElementsInLevel(name) -> the number of elements, -1 when no level of that name is
// loaded
int GameWindow::luaGetNumElementsInLevel(lua_State* L)
{
	Level* level = getLevel(LuaBind::GetString(L, 1));
	ElementEngine* engine = level ? level->getElementEngine() : nullptr;
	lua_pushinteger(L, engine ? engine->getNumElements() : -1);
	return 1;
}

// saveAllLevels(): registered only with the developer tools on.
int GameWindow::luaSaveAllLevels(lua_State*)
{
	saveAllLevels();
	return 0;
}

// setGameTime(seconds): a time that is not finite is ignored, since the statistics file
// refuses to load one.
int GameWindow::luaSetGameTime(lua_State* L)
{
	double const seconds = LuaBind::GetNumber(L, 1);
	if (std::isfinite(seconds))
		gameTime = seconds;
	else
		WriteDbgWarning("GameWindow: setGameTime ignored a time that is not a finite number");
	return 0;
}

// failGame(text)
int GameWindow::luaFailGame(lua_State* L)
{
	failGame(LuaBind::GetString(L, 1));
	return 0;
}

// goToMainMenu()
int GameWindow::luaGoToMainMenu(lua_State*)
{
	goToMainMenu();
	return 0;
}

// ---- player control and freezing ----

int GameWindow::luaLockPlayerInPlace(lua_State*)
{
	lockPlayerInPlace();
	return 0;
}

int GameWindow::luaUnlockPlayerInPlace(lua_State*)
{
	unlockPlayerInPlace();
	return 0;
}

int GameWindow::luaFreezeGame(lua_State*)
{
	freezeGame();
	return 0;
}

int GameWindow::luaUnfreezeGame(lua_State*)
{
	unfreezeGame();
	return 0;
}

// isFrozenOrLocked() -> boolean
int GameWindow::luaIsFrozenOrLocked(lua_State* L)
{
	lua_pushboolean(L, isFrozenOrLocked());
	return 1;
}

// setPlayerHasShoes(): the player wears boots when it has some equipped.
int GameWindow::luaSetPlayerHasShoes(lua_State*)
{
	if (mainInventory)
		mainInventory->setPlayerHasShoes();
	return 0;
}

// setForceShowFootprintGuide(on)
int GameWindow::luaSetForceShowFootprintGuide(lua_State* L)
{
	forceFootprintGuide = LuaBind::GetBool(L, 1);
	return 0;
}

// setQuickInfoTag(text)
int GameWindow::luaSetQuickInfoTag(lua_State* L)
{
	setQuickInfoTag(LuaBind::GetString(L, 1));
	return 0;
}

// ---- screens ----

// activateBuyScreen({name, ...}): the entries 1 to the table's length, each as text (an entry
// that is no text names no item type); anything but a table opens an empty shop. The entries
// are read raw: a metatable could raise an error.
int GameWindow::luaActivateBuyScreen(lua_State* L)
{
	std::vector<str> names;
	if (lua_type(L, 1) == LUA_TTABLE) {
		lua_Unsigned const n = lua_rawlen(L, 1);
		for (lua_Unsigned i = 1; i <= n; ++i) {
			lua_rawgeti(L, 1, static_cast<lua_Integer>(i));
			names.push_back(LuaBind::ToText(L, -1));
			lua_pop(L, 1);
		}
	}
	goToBuyScreen(names);
	return 0;
}

// isBuyScreenShowing() -> boolean
int GameWindow::luaIsBuyScreenShowing(lua_State* L)
{
	lua_pushboolean(L, inventoryShowing(InventoryScreen::kModeBuy));
	return 1;
}

// activateSellScreen()
int GameWindow::luaActivateSellScreen(lua_State*)
{
	goToSellScreen();
	return 0;
}

// isSellScreenShowing() -> boolean
int GameWindow::luaIsSellScreenShowing(lua_State* L)
{
	lua_pushboolean(L, inventoryShowing(InventoryScreen::kModeSell));
	return 1;
}

// showChunkedBackground(name): the picture of that name from the graphics folder replaces
// the one shown; a name that gives no picture leaves none. The file layer keeps the name
// inside the graphics folder.
int GameWindow::luaShowChunkedBackground(lua_State* L)
{
	showChunkedBackground(LuaBind::GetString(L, 1));
	return 0;
}

// hideChunkedBackground()
int GameWindow::luaHideChunkedBackground(lua_State*)
{
	hideChunkedBackground();
	return 0;
}

// ---- HUD ----

// setPauseButtonVisible(on): hidden, the pause screen cannot be opened either.
int GameWindow::luaSetPauseButtonVisible(lua_State* L)
{
	setPauseButtonVisible(LuaBind::GetBool(L, 1));
	return 0;
}

int GameWindow::luaSetHealthBarVisible(lua_State* L)
{
	setHealthBarVisible(LuaBind::GetBool(L, 1));
	return 0;
}

// setOintmentButtonVisible(on): hidden, no ointment is used from the HUD or the key.
int GameWindow::luaSetOintmentButtonVisible(lua_State* L)
{
	setOintmentButtonVisible(LuaBind::GetBool(L, 1));
	return 0;
}

int GameWindow::luaSetMapButtonVisible(lua_State* L)
{
	setMapButtonVisible(LuaBind::GetBool(L, 1));
	return 0;
}

int GameWindow::luaSetInventoryButtonVisible(lua_State* L)
{
	setInventoryButtonVisible(LuaBind::GetBool(L, 1));
	return 0;
}

// setWeaponToggleOverrideNotVisible(on): true keeps the weapon toggle hidden, from now on.
int GameWindow::luaSetWeaponToggleOverrideNotVisible(lua_State* L)
{
	setWeaponToggleOverrideNotVisible(LuaBind::GetBool(L, 1));
	return 0;
}

// setTitleOpacity(opacity): clamped to 0..1; a value that is not a number is 0.
int GameWindow::luaSetTitleOpacity(lua_State* L)
{
	setTitleOpacity(LuaBind::GetNumber(L, 1));
	return 0;
}

int GameWindow::luaSetHealthScreenFlashOn(lua_State* L)
{
	healthBar->setHealthScreenFlashOn(LuaBind::GetBool(L, 1));
	return 0;
}

// ---- weapons ----

// isMeleeSelected() -> boolean: a player that uses its melee weapon.
int GameWindow::luaIsMeleeSelected(lua_State* L)
{
	CharacterElement* player = getPlayerCharacter();
	lua_pushboolean(L, player && player->isUsingMeleeWeapon());
	return 1;
}

// isRangedSelected() -> boolean: a player with a ranged weapon that does not use its melee
// weapon.
int GameWindow::luaIsRangedSelected(lua_State* L)
{
	CharacterElement* player = getPlayerCharacter();
	lua_pushboolean(L, player && player->getRangedWeapon() && !player->isUsingMeleeWeapon());
	return 1;
}

// setMeleeActive(): only when the toggle offers melee.
int GameWindow::luaSetMeleeActive(lua_State*)
{
	if (weaponToggle->isMeleeAvailable()) {
		weaponToggle->setSelectedButton(weaponToggle->getWeaponMeleeButton());
		weaponMeleeSelected();
	}
	return 0;
}

// setRangedActive(): only when the toggle offers ranged.
int GameWindow::luaSetRangedActive(lua_State*)
{
	if (weaponToggle->isRangedAvailable()) {
		weaponToggle->setSelectedButton(weaponToggle->getWeaponRangedButton());
		weaponRangedSelected();
	}
	return 0;
}

// loadRanged(name): the named character's ranged weapon, or the player's without a name,
// is loaded.
int GameWindow::luaLoadRanged(lua_State* L)
{
	if (Weapon* weapon = rangedWeapon(scriptCharacter(*this, L, 1, true)))
		weapon->setLoaded();
	return 0;
}

// isRangedLoaded(name) -> boolean; false without the character or its ranged weapon.
int GameWindow::luaIsRangedLoaded(lua_State* L)
{
	Weapon* weapon = rangedWeapon(scriptCharacter(*this, L, 1, true));
	lua_pushboolean(L, weapon && weapon->isLoaded());
	return 1;
}

// setRangedLoadedRatio(name, ratio)
int GameWindow::luaSetRangedLoadedRatio(lua_State* L)
{
	if (Weapon* weapon = rangedWeapon(scriptCharacter(*this, L, 1, false)))
		weapon->setLoadedRatio(LuaBind::GetNumber(L, 2));
	return 0;
}

// getRangedLoadedRatio(name) -> number; 0 without the character or its ranged weapon.
int GameWindow::luaGetRangedLoadedRatio(lua_State* L)
{
	Weapon* weapon = rangedWeapon(scriptCharacter(*this, L, 1, false));
	lua_pushnumber(L, weapon ? weapon->getLoadedRatio() : 0.0);
	return 1;
}

// ---- the combat engine's concentration lapses ----

// forceIndefiniteTimeLapse(): a lapse at once, and the player may take its time to click.
int GameWindow::luaForceIndefiniteTimeLapse(lua_State*)
{
	CombatEngine* combat = CombatEngine::instance();
	combat->setTimeUntilConcentrationLapse(0);
	combat->setPlayerAllowClickTime(kIndefiniteClickTime);
	return 0;
}

int GameWindow::luaResetIndefiniteTimeLapse(lua_State*)
{
	CombatEngine::instance()->setDefaultPlayerAllowClickTime();
	return 0;
}

int GameWindow::luaSetTimeUntilConcentrationLapse(lua_State* L)
{
	CombatEngine::instance()->setTimeUntilConcentrationLapse(LuaBind::GetNumber(L, 1));
	return 0;
}

// setOverrideTimeUntilConcentrationLapse(on, seconds)
int GameWindow::luaSetOverrideTimeUntilConcentrationLapse(lua_State* L)
{
	CombatEngine::instance()->setOverrideTimeUntilConcentrationLapse(
		LuaBind::GetBool(L, 1), LuaBind::GetNumber(L, 2));
	return 0;
}

int GameWindow::luaSetPlayerAllowClickTime(lua_State* L)
{
	CombatEngine::instance()->setPlayerAllowClickTime(LuaBind::GetNumber(L, 1));
	return 0;
}

int GameWindow::luaSetDefaultPlayerAllowClickTime(lua_State*)
{
	CombatEngine::instance()->setDefaultPlayerAllowClickTime();
	return 0;
}

int GameWindow::luaSetLapseDamageMultiplier(lua_State* L)
{
	CombatEngine::instance()->setLapseDamageMultiplier(LuaBind::GetNumber(L, 1));
	return 0;
}

int GameWindow::luaSetDefaultLapseDamageMultiplier(lua_State*)
{
	CombatEngine::instance()->setDefaultLapseDamageMultiplier();
	return 0;
}

// setOverrideLapseEnemy(name)
int GameWindow::luaSetOverrideLapseEnemy(lua_State* L)
{
	CombatEngine::instance()->setOverrideLapseEnemy(LuaBind::GetString(L, 1));
	return 0;
}

// ---- tutorials and debugging ----

int GameWindow::luaSetOverrideNoHealthOintmentTutorial(lua_State* L)
{
	noHealthTutorialOverridden = LuaBind::GetBool(L, 1);
	return 0;
}

int GameWindow::luaSetShowWaveMaker(lua_State* L)
{
	DebugOverlays::instance()->setShowWaveMaker(LuaBind::GetBool(L, 1));
	return 0;
}

// ---- the two-part edition ----

// gameIsSplit() -> boolean
int GameWindow::luaGameIsSplit(lua_State* L)
{
	lua_pushboolean(L, Options::instance()->gameIsSplit());
	return 1;
}

// getGameSplitPart() -> integer
int GameWindow::luaGetGameSplitPart(lua_State* L)
{
	lua_pushinteger(L, Options::instance()->getGameSplitPart());
	return 1;
}

// setCompletedPart1(): the active profile, when there is one.
int GameWindow::luaSetCompletedPart1(lua_State*)
{
	SessionProfiles* profiles = SessionProfiles::get();
	if (!profiles || !profiles->hasActiveProfile())
		return 0;
	str const name = profiles->getActiveProfile();
	profiles->addCompletedPart1Profile(name, profiles->getFilenamePrefix(name));
	return 0;
}

void GameWindow::registerScriptFunctions(ScriptManager& scripts)
{
	using G = GameWindow;
	static constexpr std::pair<char const*, int (G::*)(lua_State*)> kFunctions[] = {
		{"setActiveLevel", &G::luaSetActiveLevel},
		{"getActiveLevel", &G::luaGetActiveLevel},
		{"setActiveLevelMessage", &G::luaSetActiveLevelMessage},
		{"save", &G::luaSaveProgress},
		{"lockPlayerInPlace", &G::luaLockPlayerInPlace},
		{"unlockPlayerInPlace", &G::luaUnlockPlayerInPlace},
		{"freezeGame", &G::luaFreezeGame},
		{"unfreezeGame", &G::luaUnfreezeGame},
		{"failGame", &G::luaFailGame},
		{"getNumElementsInLevel", &G::luaGetNumElementsInLevel},
		{"showChunkedBackground", &G::luaShowChunkedBackground},
		{"hideChunkedBackground", &G::luaHideChunkedBackground},
		{"activateBuyScreen", &G::luaActivateBuyScreen},
		{"isBuyScreenShowing", &G::luaIsBuyScreenShowing},
		{"activateSellScreen", &G::luaActivateSellScreen},
		{"isSellScreenShowing", &G::luaIsSellScreenShowing},
		{"loadRanged", &G::luaLoadRanged},
		{"isRangedLoaded", &G::luaIsRangedLoaded},
		{"setRangedLoadedRatio", &G::luaSetRangedLoadedRatio},
		{"getRangedLoadedRatio", &G::luaGetRangedLoadedRatio},
		{"saveAllLevels", &G::luaSaveAllLevels},
		{"setPauseButtonVisible", &G::luaSetPauseButtonVisible},
		{"setWeaponToggleOverrideNotVisible", &G::luaSetWeaponToggleOverrideNotVisible},
		{"setHealthBarVisible", &G::luaSetHealthBarVisible},
		{"setOintmentButtonVisible", &G::luaSetOintmentButtonVisible},
		{"setMapButtonVisible", &G::luaSetMapButtonVisible},
		{"setInventoryButtonVisible", &G::luaSetInventoryButtonVisible},
		{"setTitleOpacity", &G::luaSetTitleOpacity},
		{"isMeleeSelected", &G::luaIsMeleeSelected},
		{"isRangedSelected", &G::luaIsRangedSelected},
		{"isFrozenOrLocked", &G::luaIsFrozenOrLocked},
		{"setQuickInfoTag", &G::luaSetQuickInfoTag},
		{"setMeleeActive", &G::luaSetMeleeActive},
		{"setRangedActive", &G::luaSetRangedActive},
		{"addLocalMusicInner", &G::luaAddLocalMusicInner},
		{"removeLocalMusic", &G::luaRemoveLocalMusic},
		{"saveIfNotInDangerOrDead", &G::luaSaveIfNotInDangerOrDead},
		{"playPositionSound", &G::luaPlayPositionSound},
		{"forceIndefiniteTimeLapse", &G::luaForceIndefiniteTimeLapse},
		{"setTimeUntilConcentrationLapse", &G::luaSetTimeUntilConcentrationLapse},
		{"setPlayerAllowClickTime", &G::luaSetPlayerAllowClickTime},
		{"setDefaultPlayerAllowClickTime", &G::luaSetDefaultPlayerAllowClickTime},
		{"setOverrideTimeUntilConcentrationLapse", &G::luaSetOverrideTimeUntilConcentrationLapse},
		{"resetIndefiniteTimeLapse", &G::luaResetIndefiniteTimeLapse},
		{"setLapseDamageMultiplier", &G::luaSetLapseDamageMultiplier},
		{"setDefaultLapseDamageMultiplier", &G::luaSetDefaultLapseDamageMultiplier},
		{"setOverrideLapseEnemy", &G::luaSetOverrideLapseEnemy},
		{"setShowWaveMaker", &G::luaSetShowWaveMaker},
		{"setGameTime", &G::luaSetGameTime},
		{"setPlayerHasShoes", &G::luaSetPlayerHasShoes},
		{"setHealthScreenFlashOn", &G::luaSetHealthScreenFlashOn},
		{"setOverrideNoHealthOintmentTutorial", &G::luaSetOverrideNoHealthOintmentTutorial},
		{"setForceShowFootprintGuide", &G::luaSetForceShowFootprintGuide},
		{"gameIsSplit", &G::luaGameIsSplit},
		{"getGameSplitPart", &G::luaGetGameSplitPart},
		{"goToMainMenu", &G::luaGoToMainMenu},
		{"setCompletedPart1", &G::luaSetCompletedPart1},
	};
	for (auto const& [name, member] : kFunctions) {
		// A developer tool: it rewrites every level, so a story script cannot reach it unless
		// the developer switch is on.
		if (member == &G::luaSaveAllLevels && !developerToolsEnabled())
			continue;
		scripts.registerMember(name, this, member);
	}
}
