// The story's scripts and the game's script functions, in one running game over the demo
// data (fuzzsession.h). Each input is one of two things, chosen by the lowest bit of its
// first byte:
//
//   0  a story script: the rest is the file "fuzz.lua" of the scripts folder, run by the
//      session's script host as it runs its start-up files;
//   1  a run of calls of the game's script functions: the rest is a list of calls, each
//      two bytes that pick the function (little-endian, modulo the number of functions and
//      one: the one past the last runs a frame of the game instead), one byte for the count
//      of arguments (modulo 7), then two bytes for each argument: its kind (modulo 6: nil,
//      boolean, integer, number, name, table) and which one (kValues below).
//
// Each call is made the way the game calls a script function: looked up by name and run by
// the host under its error reporter and limits. The names come from the demo's own tables
// (characters, levels, missions, horses, items, sounds, body pieces) with a few made-up ones.
// A few frames of the game then run and the last one is drawn, so that whatever the input
// started (threads, missions, walks, fights, bubbles) runs too.
//
// The host's own limits bound one input: a small instruction budget and memory ceiling are
// set as settings. An input can change the whole game, so every input gets a new game, with
// the game's random source started from the same seed: what an input does does not depend on
// the inputs before it. Each input ends its game and starts the next one (fuzzsession::renew),
// so that what it made is freed within it.
//
// With QM_FUZZ_STORYSCRIPT_SEEDS=<folder> in the environment the program writes the seeds
// (the demo's story scripts, and runs of calls that call every function once) and ends.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <lua.hpp>

#include "fuzzsession.h"

#include "game/characters/characterelement.h"
#include "game/characters/charactermanager.h"
#include "game/characters/charactermultipieces.h"
#include "game/economy/itemtypes.h"
#include "game/economy/vehiclemanager.h"
#include "game/objects/soundeffectsystem.h"
#include "game/story/missionmanager.h"
#include "game/story/scriptmanager.h"
#include "script/script.h"
#include "script/scriptlimits.h"
#include "toolkit/files/random.h"

namespace {

constexpr int kFrames = 4;
constexpr int kMaxCalls = 64;
constexpr int kMaxArguments = 7;

fuzzsession::Session* gSession = nullptr;
// The game's script functions, each name once, in the order of registration.
std::vector<std::string> gFunctions;
// The names an argument may take.
std::vector<std::string> gNames;

constexpr lua_Integer kIntegers[] = {0, 1, -1, 2, 3, 7, 8, 100, 255, 1000, 32767, 65536,
	2147483647, -2147483647 - 1, lua_Integer(1) << 53, std::numeric_limits<lua_Integer>::min()};
constexpr double kNumbers[] = {0.5, -0.5, 1e308, -1e308, HUGE_VAL, -HUGE_VAL, 0.1, 1.5,
	2147483648.0, -2147483649.0, 9007199254740993.0, 1e-320, 100.25, -3.75, 1e9, 0.0};

void collectNames(GameWindow& game)
{
	std::set<std::string> names;
	for (auto const& [name, c] : game.getCharacterManager()->getCharacters())
		names.insert(name.c_str());
	for (auto const& [name, level] : game.getLevels())
		names.insert(name.c_str());
	for (auto const& [name, mission] : game.getMissionManager()->getMissions())
		names.insert(name.c_str());
	for (auto const& [name, vehicle] : game.getVehicleManager()->getAll())
		names.insert(name.c_str());
	for (auto const& [name, type] : ItemTypes::instance()->getAll())
		names.insert(name.c_str());
	for (auto const& [name, effect] : SoundEffectSystem::instance()->getSoundEffects())
		names.insert(name.c_str());
	for (auto const& [name, bundle] : CharacterMultiPieces::instance()->getMultiPieces())
		names.insert(name.c_str());
	gNames.assign(names.begin(), names.end());
	// Names the data does not have, and names that try to reach out of a folder.
	for (char const* made : {"", "x", "nobody", "../../../etc/passwd", "%s%n%s%n", "title",
		     "player", "right_down", "fight_lunge_c_left"})
		gNames.push_back(made);
	gNames.push_back(std::string(300, 'w'));
}

void collectFunctions()
{
	std::set<std::string> seen;
	for (str const& name : ScriptManager::instance()->getRegisteredNames())
		if (seen.insert(name.c_str()).second)
			gFunctions.push_back(name.c_str());
}

// Reads the byte at at (0 past the end) and moves on.
uint8_t next(uint8_t const* data, size_t size, size_t& at)
{
	return at < size ? data[at++] : 0;
}

void pushArgument(lua_State* L, uint8_t kind, uint8_t which)
{
	switch (kind % 6) {
	case 0:
		lua_pushnil(L);
		break;
	case 1:
		lua_pushboolean(L, which & 1);
		break;
	case 2:
		if (which < std::size(kIntegers))
			lua_pushinteger(L, kIntegers[which]);
		else
			lua_pushinteger(L, lua_Integer(which) - 128);
		break;
	case 3:
		lua_pushnumber(L, which == 255 ? std::nan("") : kNumbers[which % std::size(kNumbers)]);
		break;
	case 4:
		lua_pushstring(L, gNames[which % gNames.size()].c_str());
		break;
	default:
		lua_newtable(L);
		if (which & 1) {
			lua_pushstring(L, gNames[(which / 2) % gNames.size()].c_str());
			lua_rawseti(L, -2, 1);
		}
		break;
	}
}

// With QM_FUZZ_STORYSCRIPT_VERBOSE set the log is kept and each call is written to the
// standard error stream first, as Lua, to find what a finding did.
bool gVerbose = false;

void traceCall(lua_State* L, std::string const& name, int arguments)
{
	std::string line = name + "(";
	for (int i = 1; i <= arguments; ++i) {
		int const at = lua_gettop(L) - arguments + i;
		if (i > 1)
			line += ", ";
		if (lua_type(L, at) == LUA_TSTRING)
			line += "\"" + std::string(lua_tostring(L, at)) + "\"";
		else if (lua_type(L, at) == LUA_TTABLE)
			line += "{...}";
		else
			line += luaL_tolstring(L, at, nullptr), lua_pop(L, 1);
	}
	std::fprintf(stderr, "%s)\n", line.c_str());
}

void runCalls(fuzzsession::Session& s, uint8_t const* data, size_t size)
{
	TScript* script = ScriptManager::instance()->getMissionScript();
	lua_State* L = script->GetState();
	size_t at = 0;
	for (int call = 0; call < kMaxCalls && at < size; ++call) {
		size_t const pick = size_t(next(data, size, at)) | size_t(next(data, size, at)) << 8;
		int const arguments = next(data, size, at) % kMaxArguments;
		size_t const function = pick % (gFunctions.size() + 1);
		if (function == gFunctions.size()) {
			s.time.AdvanceMs(16);
			OvGUI::Manager::instance()->update();
			continue;
		}
		int const top = lua_gettop(L);
		lua_getglobal(L, gFunctions[function].c_str());
		for (int i = 0; i < arguments; ++i) {
			uint8_t const kind = next(data, size, at);
			pushArgument(L, kind, next(data, size, at));
		}
		if (gVerbose)
			traceCall(L, gFunctions[function], arguments);
		script->RunFunction(arguments, 0);
		lua_settop(L, top);
	}
}

// ---- seeds ----

// The demo's story scripts as scripts; then every function once with each pattern of
// arguments below, in runs of at most kMaxCalls calls.
void writeSeeds(std::filesystem::path const& folder)
{
	namespace fs = std::filesystem;
	fs::create_directories(folder);
	fs::path const scripts = gSession->data / "assets" / "scripts";
	for (char const* file : ScriptManager::kStartupFiles) {
		std::ofstream out(folder / (std::string("script-") + file), std::ios::binary);
		out << '\0' << fuzzsession::readWhole(scripts / file);
	}
	size_t hero = 0;
	for (size_t i = 0; i < gNames.size(); ++i)
		if (gSession->game->getPlayerCharacter() &&
			gNames[i] == gSession->game->getPlayerCharacter()->getName().c_str())
			hero = i;
	// The arguments of each run, as pairs of kind and which: names and small numbers as the
	// story passes them, the ends of the number range, and numbers past every limit.
	struct Pattern {
		char const* name;
		std::vector<uint8_t> arguments;
	};
	Pattern const patterns[] = {
		{"names", {4, uint8_t(hero), 2, 1}},
		{"extremes", {4, uint8_t(hero), 3, 4, 3, 5, 3, 255, 2, 12, 2, 13}},
		{"numbers", {3, 2, 3, 3, 2, 15, 3, 8, 3, 255}},
	};
	// A frame after every few calls, so that what a call changed is updated and drawn.
	constexpr size_t kCallsPerFrame = 4;
	constexpr size_t kCallsPerRun = kMaxCalls * kCallsPerFrame / (kCallsPerFrame + 1);
	for (Pattern const& pattern : patterns) {
		int run = 0;
		for (size_t first = 0; first < gFunctions.size(); first += kCallsPerRun) {
			std::string bytes(1, '\1');
			auto call = [&](size_t function, std::vector<uint8_t> const& arguments) {
				bytes += char(function & 0xff);
				bytes += char(function >> 8);
				bytes += char(arguments.size() / 2);
				bytes.append(arguments.begin(), arguments.end());
			};
			for (size_t i = first; i < gFunctions.size() && i < first + kCallsPerRun; ++i) {
				call(i, pattern.arguments);
				if ((i - first) % kCallsPerFrame == kCallsPerFrame - 1)
					call(gFunctions.size(), {});
			}
			std::string const name =
				std::string("calls-") + pattern.name + "-" + std::to_string(++run);
			std::ofstream out(folder / name, std::ios::binary);
			out << bytes;
		}
	}
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	char const* seeds = std::getenv("QM_FUZZ_STORYSCRIPT_SEEDS");
	std::filesystem::path const seedFolder =
		seeds ? std::filesystem::absolute(seeds) : std::filesystem::path();
	// Failing scripts are logged on every run; the log is not what is being tested.
	gVerbose = std::getenv("QM_FUZZ_STORYSCRIPT_VERBOSE") != nullptr;
	if (!gVerbose)
		SetDbgSink([](char const*) {});
	gSession = &fuzzsession::begin("Fuzz");
	// Read again at the start of every run.
	TPlatform::SetConfig(TScriptLimits::kInstructionBudgetKey, "300000");
	TPlatform::SetConfig(TScriptLimits::kMemoryLimitKey, "33554432");
	collectFunctions();
	collectNames(*gSession->game);
	if (seeds) {
		writeSeeds(seedFolder);
		std::exit(0);
	}
	// The first input's game as every later one's: from the seed.
	fuzzsession::renew(*gSession);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
	if (size < 1 || size > 1u << 20)
		return 0;
	fuzzsession::Session& s = *gSession;
	if (data[0] & 1) {
		runCalls(s, data + 1, size - 1);
	} else {
		str const path = OvGUI::Pathnames::instance()->getScripts() + "fuzz.lua";
		fuzzsession::ScopedMemoryFile file(path, data + 1, uint32_t(size - 1));
		ScriptManager::instance()->getMissionScript()->RunScript(path);
	}
	fuzzsession::frames(s, kFrames);
	fuzzsession::renew(s);
	return 0;
}
