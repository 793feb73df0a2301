// The game program on a copy of the demo data (and of a player's folder) with one file
// damaged or missing, under the X server: it starts and shows its first frame, its log names
// the damaged file in exactly one line that says what was wrong and holds no more than ten
// lines beside those of every start, and a close request from the window system
// (WM_DELETE_WINDOW, as a window manager sends it) ends it with exit code 0, after at most a
// second of its own work.
//
// One row per damaged file: the file below the data folder (or, "user:", the player's
// folder), how it is damaged, the name the log gives it and what its line says; for a
// player's file, what the program wrote back at the end. In the sanitizer build the program
// runs with the leak checker on (the program itself sets aside what the system libraries
// keep), and the exit may come later by the time the checker takes.
#include <gtest/gtest.h>

// After the test framework: the X headers define names such as None and Bool.
#include "game_testutil.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>
#include "base/sanitizer.h"
#include "support/sourcedir.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// How long the program may take to show its first frame: the sanitizer build on a busy
// machine is slow, and nothing here depends on it being fast.
constexpr auto kFirstFrameDeadline = std::chrono::seconds(90);
// The processor time the program may spend after the close request before its window has
// closed and it has ended: damaged data must leave no unbounded work for the way out.
constexpr double kCloseCpuSeconds = 1.0;
// How long to wait for a late exit before it is forced, so that a slow close is reported
// rather than taken for a hang.
constexpr auto kForcedExitDeadline = std::chrono::seconds(300);

#if QM_ADDRESS_SANITIZER
// In the sanitizer build the leak checker scans the whole process after the program has
// finished, which takes as long as the machine is slow (over ten seconds on a busy one):
// there the program must have closed its window within kCloseCpuSeconds, and its exit only
// has to come.
constexpr bool kExitIsTimed = false;
#else
constexpr bool kExitIsTimed = true;
#endif

// The file's bytes; none for a folder or a missing file, nor for one of gigabytes.
std::string ReadWhole(fs::path const& path)
{
	std::error_code error;
	if (!fs::is_regular_file(path) || fs::file_size(path, error) > (uint64_t(64) << 20))
		return std::string();
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteWhole(fs::path const& path, std::string const& bytes)
{
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out.write(bytes.data(), std::streamsize(bytes.size()));
}

// The image-map file with more maps before its closing tag.
std::string WithImageMaps(std::string xml, std::string const& maps)
{
	size_t const end = xml.rfind("</imagemaps>");
	return end == std::string::npos ? xml : xml.insert(end, maps);
}

// How a row damages its file: the bytes its damage function gives, or the file (or folder)
// taken away, or a folder of that name in its place, or the bytes followed by zeros up to
// kGiantSize (a sparse file: it takes no disk).
enum class Form { kBytes, kMissing, kFolder, kGiant };
constexpr uint64_t kGiantSize = uint64_t(4) << 30;

struct DamagedFile {
	char const* name; // of the test
	char const* file; // below the data folder, or "user:" and a name in the player's folder
	std::function<std::string(std::string const&)> damage; // the damaged bytes of the file
	char const* logName; // the file as the log names it
	char const* line; // what that one line says; none when the file is used without a word
	// xdotool key names typed once the first frame is up, each followed by a wait until the
	// middle of the window changes (a page or a dialog that shows the file); none: no keys.
	std::vector<char const*> keys = {};
	Form form = Form::kBytes;
	// Texts the file holds once the program has ended (what it wrote back), and texts it
	// no longer holds.
	std::vector<char const*> writtenBack = {};
	std::vector<char const*> notWrittenBack = {};
	// Whole files of the player's folder written beside it first, by name.
	std::vector<std::pair<char const*, char const*>> alongside = {};
};

// The file cut at half its length.
std::string CutInHalf(std::string const& bytes)
{
	return bytes.substr(0, bytes.size() / 2);
}

// Three bytes inverted, at a third, a half and two thirds of the file.
std::string Flipped(std::string bytes)
{
	for (size_t at : {bytes.size() / 3, bytes.size() / 2, bytes.size() * 2 / 3})
		if (at < bytes.size())
			bytes[at] = char(~bytes[at]);
	return bytes;
}

// Every number of an XML file (a quoted attribute value or an element's text) replaced.
std::function<std::string(std::string const&)> EveryNumber(std::string const& value)
{
	return [value](std::string const& xml) {
		static std::regex const number(R"re((["> ])-?[0-9]+(\.[0-9]+)?(?=["<]))re");
		// "$01": the first group, also before a value that starts with a digit.
		return std::regex_replace(xml, number, "$01" + value);
	};
}

// Every player="true" attribute removed: no character is the player.
std::string WithoutPlayer(std::string const& xml)
{
	static std::regex const player(R"re(\splayer="true")re");
	return std::regex_replace(xml, player, "");
}

// A whole picture of one red pixel.
std::string OnePixelPng(std::string const&)
{
	static unsigned char const kPng[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00,
		0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01,
		0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44,
		0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x00, 0x01, 0xff,
		0x89, 0x99, 0x3d, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60,
		0x82};
	return std::string(reinterpret_cast<char const*>(kPng), sizeof kPng);
}

// A document type that declares entities, before the root element.
std::string WithDeclarations(std::string const& xml)
{
	return "<!DOCTYPE doortypes [\n<!ENTITY wide \"80\">\n<!ENTITY low \"10\">\n]>\n" + xml;
}

// Every name="..." attribute removed.
std::string WithoutNames(std::string const& xml)
{
	static std::regex const name(R"re(\sname="[^"]*")re");
	return std::regex_replace(xml, name, "");
}

// The first closing tag of that name garbled, as one inverted byte would do it.
std::function<std::string(std::string const&)> GarbledClosing(std::string const& tag)
{
	return [tag](std::string xml) {
		size_t const at = xml.find("</" + tag + ">");
		if (at != std::string::npos)
			xml[at + 3] = char(xml[at + 3] ^ 0xFF);
		return xml;
	};
}

std::string Nothing(std::string const&)
{
	return std::string();
}

// The JPEG 2000 file with its main header claiming other sides (and tiles of that size).
std::string WithJp2Sides(std::string bytes, uint32_t width, uint32_t height)
{
	size_t const siz = bytes.find("\xff\x51");
	if (siz == std::string::npos || siz + 28 > bytes.size())
		return bytes;
	auto put = [&bytes](size_t at, uint32_t v) {
		for (int i = 0; i < 4; ++i)
			bytes[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
	};
	put(siz + 6, width);
	put(siz + 10, height);
	put(siz + 22, width);
	put(siz + 26, height);
	return bytes;
}

// The text dialog's script with a font size of hundreds of millions of pixels inside its
// outlined words.
std::string WithHugeFontSize(std::string script)
{
	std::string const words = "<outline color='c04020' size='2'>ferry bell</outline>";
	size_t const at = script.find(words);
	if (at == std::string::npos)
		return script;
	return script.replace(at, words.size(),
		"<outline color='c04020' size='2'><font size='302222222'><b>ferry bell</b></font>"
		"</outline>");
}

DamagedFile const kDamagedFiles[] = {
	{"ImageMapGridOverTwoBillionSquared", "assets/graphics/imagemaps.xml",
		[](std::string const& xml) {
			return WithImageMaps(xml, R"(<imagemap name="huge" width="2000000000")"
			                          R"( height="2000000000"><cellgrid width="1" height="1"/>)"
			                          R"(</imagemap>)");
		},
		"graphics/imagemaps.xml",
		"imagemap huge: a cellgrid of 1 x 1 over 2000000000 x 2000000000 passes the limit"},
	{"ImageMapCellOverTheWholeIntRange", "assets/graphics/imagemaps.xml",
		[](std::string const& xml) {
			return WithImageMaps(xml, R"(<imagemap name="wide" width="512" height="512">)"
			                          R"(<cell name="wide_cell" x1="-2147483648" y1="-2147483648")"
			                          R"( x2="2147483647" y2="2147483647"/></imagemap>)");
		},
		"graphics/imagemaps.xml", "imagemap wide: cell number 1, (-2147483648, -2147483648) to "
		"(2147483647, 2147483647), lies outside the picture of 512 x 512"},
	{"ImageMapsCutShort", "assets/graphics/imagemaps.xml",
		[](std::string const& xml) { return xml.substr(0, xml.size() / 2); },
		"graphics/imagemaps.xml", "ends before its root element closes (cut short)"},
	{"Jpeg2000HeaderClaimsHugeSides", "assets/gfx/gem.jp2",
		[](std::string const& bytes) { return WithJp2Sides(bytes, 23872, 56368); },
		"gfx/gem", "23872 x 56368 pixels"},
	// The dialog opens on the dialogs page ("5", then "t"): the size is held to what can be
	// drawn, without a word.
	{"MarkupFontSizeOfThreeHundredMillionPixels", "assets/dialogs/text.lua", WithHugeFontSize,
		"dialogs/text.lua", nullptr, {"5", "t"}},

	// Definition files the game needs, missing, a folder in their place, empty, cut short,
	// garbled, with absurd numbers or without names.
	{"CharacterPiecesMissing", "assets/characterpiecedefs.xml", Nothing, "characterpiecedefs.xml",
		"Character pieces could not be read: characterpiecedefs.xml: missing", {}, Form::kMissing},
	{"MultiPiecesCutShort", "assets/charactermultipieces.xml", CutInHalf,
		"charactermultipieces.xml", "Character multi-pieces: charactermultipieces.xml: damaged from "
		"line"},
	{"MissionsAFolder", "assets/missions.xml", Nothing, "missions.xml",
		"Missions could not be read: missions.xml: a folder stands in its place", {}, Form::kFolder},
	{"DoorTypesMissing", "assets/doortypes.xml", Nothing, "doortypes.xml",
		"Door types could not be read: doortypes.xml: missing", {}, Form::kMissing},
	{"HorsesWithAbsurdNumbers", "assets/horses.xml", EveryNumber("2147483647"), "horses.xml",
		"Horses: horses.xml: horse horse1: bodyr 2147483647 is outside 0 to 1; 1 used (and"},
	{"TilesMissing", "assets/tiledefs.xml", Nothing, "tiledefs.xml",
		"Tile definitions could not be read: tiledefs.xml: missing", {}, Form::kMissing},
	{"EntitiesWithoutNames", "assets/entitydefs.xml", WithoutNames, "entitydefs.xml",
		"Entity definitions: entitydefs.xml: an entitydef without a name; skipped (and"},
	{"ChairTypesEmpty", "assets/chairtypes.xml", Nothing, "chairtypes.xml",
		"XmlDocument: chairtypes.xml holds no XML element: damaged"},
	{"GroundItemsGarbled", "assets/grounditemtypes.xml", GarbledClosing("grounditemtypes"),
		"grounditemtypes.xml", "Ground item types: grounditemtypes.xml: damaged from line"},
	{"EncounterSpotsNegative", "assets/randomencounterspots.xml", EveryNumber("-5"),
		"randomencounterspots.xml", "encounterchance -5 is outside 0 to 1; 0 used"},
	{"AttackDefendMissing", "assets/attackdefendanimations.xml", Nothing,
		"attackdefendanimations.xml", "Attack and defence animations could not be read: "
		"attackdefendanimations.xml: missing", {}, Form::kMissing},
	{"LevelMusicMissing", "assets/levelmusic.xml", Nothing, "levelmusic.xml",
		"Level music could not be read: levelmusic.xml: missing", {}, Form::kMissing},
	{"SoundEffectsMissing", "assets/sounds/soundeffects.xml", Nothing, "soundeffects.xml",
		"Sound effects could not be read: sounds/soundeffects.xml: missing", {}, Form::kMissing},
	{"StringsMissing", "assets/strings.xml", Nothing, "strings.xml",
		"String table could not be read: strings.xml: missing", {}, Form::kMissing},
	{"AnimationsMissing", "assets/animationdefs.bin", Nothing, "animationdefs.bin",
		"Animations could not be read: animationdefs.bin: missing", {}, Form::kMissing},
	{"FontMissing", "assets/fonts/ar.mvec", Nothing, "ar.mvec",
		"Font file could not be read: fonts/ar.mvec: missing", {}, Form::kMissing},
	// Bytes changed inside the outlines: the one that turns an opcode invalid shows it.
	{"FontFlipped", "assets/fonts/ar.mvec", Flipped, "ar.mvec",
		"Font file fonts/ar.mvec is damaged (the outline of glyph"},
	{"WorldMapMissing", "assets/graphics/bigmap.xml", Nothing, "bigmap.xml",
		"Chunked image could not be read: graphics/bigmap.xml: missing", {}, Form::kMissing},
	// The city maps are whatever their folder holds: with it gone, the folder is named.
	{"VectorMapsMissing", "assets/vectormaps", Nothing, "vectormaps/",
		"Vector maps could not be read: vectormaps/*.xml: missing", {}, Form::kMissing},
	{"CharactersCutShort", "assets/characters.xml", CutInHalf, "characters.xml",
		"Characters: characters.xml: damaged from line"},
	{"ItemTypesWithAbsurdNumbers", "assets/itemtypes.xml", EveryNumber("2147483647"),
		"itemtypes.xml", "Item types: itemtypes.xml: itemtype ointment: maxstackable 2147483647 is "
		"outside 1 to 1000; 1000 used (and"},
	{"ImageMapsMissing", "assets/graphics/imagemaps.xml", Nothing, "imagemaps.xml",
		"Image maps could not be read: graphics/imagemaps.xml: missing", {}, Form::kMissing},
	{"StoryScriptEmpty", "assets/scripts/missions.lua", Nothing, "missions.lua",
		"Story script could not be read: scripts/missions.lua: empty"},
	{"SettingsWithANegativeLimit", "assets/settings.xml",
		[](std::string const&) {
			return std::string("<settings><scriptinstructionbudget>-5</scriptinstructionbudget>"
			                   "</settings>\n");
		},
		"settings.xml", "Setting scriptinstructionbudget \"-5\" (::assets/settings.xml) is no whole "
		"number above 0; the default 100000000 is used"},

	// Numbers that are none, pictures that do not fit their maps, a roster without a player,
	// music cut short, a level whose elements lost their names, declarations that are not
	// read: each is told, and the game goes on with what it could read.
	{"ImageMapsWithEveryNumberZero", "assets/graphics/imagemaps.xml", EveryNumber("0"),
		"imagemaps.xml", "is 512 x 512, not the 0 x 0 declared (and"},
	{"ImageMapsWithAbsurdNumbers", "assets/graphics/imagemaps.xml", EveryNumber("2147483647"),
		"imagemaps.xml", "is 512 x 512, not the 2147483647 x 2147483647 declared (and"},
	{"TilesPictureOfOnePixel", "assets/graphics/demo_tiles.png", OnePixelPng, "demo_tiles.png",
		"demo_tiles.png is 1 x 1, not the 256 x 256 declared"},
	{"DoorTypesWithHexadecimalNumbers", "assets/doortypes.xml", EveryNumber("0x10"),
		"doortypes.xml", "\"0x10\" is not a number; 0 used"},
	{"DoorTypesDeclaringEntities", "assets/doortypes.xml", WithDeclarations, "doortypes.xml",
		"Door types: doortypes.xml: damaged from line 2: <!DOCTYPE> holds declarations, which are "
		"not read"},
	{"AttackDefendWithMinusInfinity", "assets/attackdefendanimations.xml", EveryNumber("-inf"),
		"attackdefendanimations.xml", "\"-inf\" is not a number; 0 used"},
	{"CharactersWithoutPlayer", "assets/characters.xml", WithoutPlayer, "characters.xml",
		"Characters: characters.xml: no character is marked as the player"},
	// The music of the first level plays once the game is shown ("g").
	{"MusicCutShort", "assets/sounds/overworld.ogg", CutInHalf, "overworld.ogg",
		"OGG file is cut short", {"g"}},
	{"LevelWithoutNames", "assets/levels/tarbesinn.xml", WithoutNames, "tarbesinn.xml",
		"tarbesinn.xml: layer Unnamed Layer: a door of type"},

	// The player's files: what the game refuses is told, and it writes back what it used.
	{"ProgressWithNumbersThatAreNone", "user:887800210365pr.xml",
		[](std::string const&) {
			return std::string("<progress>\n"
				"<lootcalculator timesuntilbarreljackpot=\"1e309\" timesuntilcratejackpot=\"0x10\" "
				"timesuntilchestjackpot=\"NaN\" timesuntilenemyjackpot=\"inf\"/>\n"
				"<vehicleownership/>\n"
				"<savevars><booleans/><ints><int name=\"lapsehits\" value=\"0x10\"/></ints>"
				"<floats><float name=\"notfollowtime\" value=\"NaN\"/>"
				"<float name=\"far\" value=\"1e309\"/><float name=\"never\" value=\"inf\"/>"
				"</floats><strings/></savevars>\n"
				"</progress>\n");
		},
		"887800210365pr.xml", "887800210365pr.xml: lootcalculator: timesuntilbarreljackpot "
		"\"1e309\" is not a number; 1 used (and 7 more faults in the file)", {}, Form::kBytes,
		{"value=\"0.000000\"", "timesuntilcratejackpot=\"0\""},
		{"nan", "inf", "0x10", "e309"},
		{{"887800210365pe.xml", "<persistentstats/>\n"}}},
	{"OptionsWithVolumesNotNumbers", "user:options.xml",
		[](std::string const&) {
			return std::string("<options><display windowed=\"true\"/>"
			                   "<sound musicvolume=\"nan\" effectvolume=\"nan\"/></options>\n");
		},
		"options.xml", "XmlDocument: user:options.xml: sound: musicvolume \"nan\" is not a number; "
		"0.65 used (and 1 more faults in the file)", {}, Form::kBytes,
		{"musicvolume=\"0.650000\"", "effectvolume=\"0.650000\""}, {"nan"}},
	{"OptionsWithAbsurdVolumes", "user:options.xml",
		[](std::string const&) {
			return std::string("<options><display windowed=\"true\"/>"
			                   "<sound musicvolume=\"2147483647\" effectvolume=\"-5\"/></options>\n");
		},
		"options.xml", "XmlDocument: user:options.xml: sound: musicvolume 2147483647 is outside 0 "
		"to 1; 1 used (and 1 more faults in the file)", {}, Form::kBytes,
		{"musicvolume=\"1.000000\"", "effectvolume=\"0.000000\""}, {"2147483647", "-5"}},
	// The profiles file of this installation (its name begins with the install prefix the
	// demo's installation computes), cut short: the profile is still read from it.
	// Files of gigabytes (sparse): each refused by its size before it is read, in one line,
	// and the game goes on as for a damaged one; the progress is saved whole at the end.
	{"ProgressOfFourGibibytes", "user:887800210365pr.xml",
		[](std::string const&) { return std::string("<progress/>\n"); }, "887800210365pr.xml",
		"Progress file could not be read: user:887800210365pr.xml: too large (4294967296 bytes, "
		"more than 8388608)", {}, Form::kGiant, {"<progress>", "<savevars>"}, {},
		{{"887800210365pe.xml", "<persistentstats/>\n"}}},
	{"LevelBinaryOfFourGibibytes", "assets/levels/france.bin",
		[](std::string const& bytes) { return bytes; }, "france.bin",
		"Level could not be read: levels/france.bin: too large (4294967296 bytes, more than "
		"268435456)", {}, Form::kGiant},
	{"ProfilesCutShort", "user:88780p123.xml",
		[](std::string const&) {
			return std::string("<profiles active=\"Player 1\">\n<profile name=\"Player 1\">\n");
		},
		"88780p123.xml", "XmlDocument: user:88780p123.xml: damaged from line 3: it ends before "
		"<profile> is closed (cut short)", {}, Form::kBytes, {"name=\"Player 1\"", "</profiles>"}},
};



// The viewable top-level window of that process (by _NET_WM_PID); 0 while there is none.
::Window FindWindowOf(Display* display, pid_t pid)
{
	Atom const pidAtom = XInternAtom(display, "_NET_WM_PID", False);
	return gametest::FindTopLevelWindow(display, [&](::Window window, XWindowAttributes const&) {
		Atom type = 0;
		int format = 0;
		unsigned long items = 0;
		unsigned long after = 0;
		unsigned char* data = nullptr;
		bool const ours = XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL,
		                      &type, &format, &items, &after, &data) == Success &&
		                  data && items == 1 && format == 32 &&
		                  pid_t(*reinterpret_cast<unsigned long*>(data)) == pid;
		if (data)
			XFree(data);
		return ours;
	});
}

// The middle of the 800 x 600 window, which the dialogs page and its dialogs change.
struct TArea {
	int left, top, width, height;
};
constexpr TArea kMiddle = {300, 200, 200, 200};

// The area's pixels, row by row; empty when they cannot be read.
std::vector<uint32_t> Grab(Display* display, ::Window window, TArea area)
{
	return gametest::GrabArea(display, window, area.left, area.top, area.width, area.height);
}

// Types one key (an xdotool key name) into the window that has the keyboard.
bool TypeKey(char const* key)
{
	pid_t child = 0;
	char const* argv[] = {"xdotool", "key", key, nullptr};
	if (posix_spawnp(&child, "xdotool", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
		return false;
	int status = 0;
	return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One run of the program on a temporary copy of the demo data: its folders, the child and
// its log. The destructor ends a child still running and removes the folders.
class ProgramRun {
public:
	ProgramRun()
	{
		std::string pattern = (fs::temp_directory_path() / "qmdamaged-XXXXXX").string();
		std::vector<char> buffer(pattern.begin(), pattern.end());
		buffer.push_back(0);
		if (mkdtemp(buffer.data()))
			root = buffer.data();
	}

	~ProgramRun()
	{
		if (pid > 0 && !exited) {
			kill(pid, SIGKILL);
			waitpid(pid, nullptr, 0);
		}
		std::error_code ignored;
		if (!root.empty())
			fs::remove_all(root, ignored);
	}

	ProgramRun(ProgramRun const&) = delete;
	ProgramRun& operator=(ProgramRun const&) = delete;

	fs::path data() const { return root / "data"; }
	std::string log() const { return ReadWhole(root / "log.txt"); }

	// Starts the program on the copied data, its standard output and error in the log.
	bool start()
	{
		std::vector<std::string> env;
		for (char** e = environ; *e; ++e) {
			std::string const entry = *e;
			std::string const key = entry.substr(0, entry.find('='));
			if (key != "VELLUMKIT_RESOURCES" && key != "XDG_DATA_HOME" &&
			    key != "XDG_DESKTOP_DIR")
				env.push_back(entry);
		}
		env.push_back("VELLUMKIT_RESOURCES=" + data().string());
		env.push_back("XDG_DATA_HOME=" + (root / "xdg").string());
		env.push_back("XDG_DESKTOP_DIR=" + (root / "desktop").string());
		std::vector<char*> envp;
		for (std::string& e : env)
			envp.push_back(e.data());
		envp.push_back(nullptr);

		std::string const logPath = (root / "log.txt").string();
		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		posix_spawn_file_actions_addopen(&actions, 2, logPath.c_str(),
		                                 O_WRONLY | O_CREAT | O_TRUNC, 0600);
		posix_spawn_file_actions_adddup2(&actions, 2, 1);
		char const* path = ::qmtest::gameProgram();
		// The developer's demo screen shows every kind of data; a windowed "options.xml" gives
		// the 800 x 600 window a first start would otherwise make full screen.
		char demo[] = "--demoscreen";
		char* argv[] = {const_cast<char*>(path), demo, nullptr};
		int const failed = posix_spawn(&pid, path, &actions, nullptr, argv, envp.data());
		posix_spawn_file_actions_destroy(&actions);
		return failed == 0;
	}

	// The exit status once the child has ended (128 + signal for a signal), else -1.
	int poll()
	{
		if (exited)
			return status;
		int raw = 0;
		rusage usage{};
		if (wait4(pid, &raw, WNOHANG, &usage) != pid)
			return -1;
		exited = true;
		status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
		auto seconds = [](timeval t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
		cpuAtExit = seconds(usage.ru_utime) + seconds(usage.ru_stime);
		return status;
	}

	// The processor time the child has used so far, in seconds (user and system): what the
	// program did, however busy the machine is. Once it has ended, its whole time.
	double cpuSeconds() const
	{
		if (exited)
			return cpuAtExit;
		std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
		std::string text((std::istreambuf_iterator<char>(in)), {});
		// The fields after the command's name (which is in parentheses and may hold blanks):
		// utime and stime are the 12th and 13th of them.
		size_t const close = text.rfind(')');
		if (close == std::string::npos)
			return 0;
		std::istringstream fields(text.substr(close + 1));
		std::string field;
		double ticks = 0;
		for (int i = 1; i <= 13 && fields >> field; ++i)
			if (i >= 12)
				ticks += std::stod(field);
		return ticks / double(sysconf(_SC_CLK_TCK));
	}

	fs::path root;
	pid_t pid = 0;

private:
	bool exited = false;
	int status = -1;
	double cpuAtExit = 0;
};

// Failures name the row, not its bytes.
void PrintTo(DamagedFile const& row, std::ostream* out)
{
	*out << row.name;
}

class DamagedDataX11Test : public ::testing::TestWithParam<DamagedFile> {};

TEST_P(DamagedDataX11Test, OneLineNamesTheFileAndACloseEndsTheProgramWithinASecondOfWork)
{
	if (!std::getenv("DISPLAY"))
		GTEST_SKIP() << "needs an X server (DISPLAY)";
	DamagedFile const& row = GetParam();

	ProgramRun run;
	ASSERT_FALSE(run.root.empty());
	fs::copy(std::string(QM_SOURCE_DIR) + "/data", run.data(), fs::copy_options::recursive);
	gametest::WriteWindowedOptions((run.root / "xdg").string());
	std::string const file = row.file;
	fs::path const damaged = file.rfind("user:", 0) == 0
	                             ? fs::path(gametest::PreferencesFolder((run.root / "xdg").string())) /
	                                   file.substr(5)
	                             : run.data() / file;
	for (auto const& [name, text] : row.alongside)
		WriteWhole(fs::path(gametest::PreferencesFolder((run.root / "xdg").string())) / name, text);
	std::string const original = ReadWhole(damaged);
	switch (row.form) {
	case Form::kBytes: {
		std::string const bytes = row.damage(original);
		ASSERT_NE(bytes, original);
		WriteWhole(damaged, bytes);
		break;
	}
	case Form::kMissing:
		ASSERT_GT(fs::remove_all(damaged), 0u) << row.file;
		break;
	case Form::kFolder:
		ASSERT_TRUE(fs::remove(damaged)) << row.file;
		ASSERT_TRUE(fs::create_directory(damaged)) << row.file;
		break;
	case Form::kGiant:
		WriteWhole(damaged, row.damage(original));
		fs::resize_file(damaged, kGiantSize);
		break;
	}

	Display* display = XOpenDisplay(nullptr);
	ASSERT_NE(display, nullptr);
	ASSERT_TRUE(run.start());

	::Window window = 0;
	bool shown = false;
	gametest::PollUntil(Clock::now() + kFirstFrameDeadline, [&] {
		if (!window)
			window = FindWindowOf(display, run.pid);
		shown = window != 0 && gametest::ShowsDemoScreen(display, window);
		return shown || run.poll() != -1;
	});
	if (!shown) {
		int const status = run.poll();
		XCloseDisplay(display);
		FAIL() << (status == -1 ? "no first frame within the deadline"
		                        : "the program ended before its first frame, status " +
		                              std::to_string(status))
		       << "; its log:\n"
		       << run.log();
	}

	for (char const* key : row.keys) {
		SCOPED_TRACE(key);
		std::vector<uint32_t> const before = Grab(display, window, kMiddle);
		bool changed = false;
		// A key typed while the program still loads is not seen: it is typed again each second.
		Clock::time_point const keyDeadline = Clock::now() + kFirstFrameDeadline;
		while (!changed && run.poll() == -1 && Clock::now() < keyDeadline) {
			ASSERT_TRUE(TypeKey(key)) << "xdotool failed";
			changed = gametest::PollUntil(Clock::now() + std::chrono::seconds(1), [&] {
				return gametest::ShareDiffering(Grab(display, window, kMiddle), before) > 0.2;
			});
		}
		ASSERT_TRUE(changed) << "the window did not change after the key; its log:\n"
		                     << run.log();
	}

	// What the close costs is counted in the program's own processor time, not on the wall
	// clock: a busy machine may keep it waiting for seconds.
	double const cpuAtRequest = run.cpuSeconds();
	gametest::RequestClose(display, window);
	Clock::time_point const requested = Clock::now();
	double windowClosed = -1;
	int status = -1;
	gametest::PollUntil(requested + kForcedExitDeadline, [&] {
		XWindowAttributes a;
		if (windowClosed < 0 &&
		    (!XGetWindowAttributes(display, window, &a) || a.map_state != IsViewable))
			windowClosed = run.cpuSeconds() - cpuAtRequest;
		return (status = run.poll()) != -1;
	}, std::chrono::milliseconds(2));
	auto const took = Clock::now() - requested;
	XCloseDisplay(display);
	double const ended = run.cpuSeconds() - cpuAtRequest;
	if (windowClosed < 0)
		windowClosed = ended;

	std::string const log = run.log();
	RecordProperty("msToEndAfterTheCloseRequest",
	               int(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
	ASSERT_NE(status, -1) << "the program did not end after the close request; its log:\n" << log;
	EXPECT_LE(windowClosed, kCloseCpuSeconds)
		<< "the program worked " << windowClosed << " s before its window closed";
	if (kExitIsTimed) {
		EXPECT_LE(ended, kCloseCpuSeconds) << "the program worked " << ended << " s before it ended";
	}
	EXPECT_EQ(status, 0) << "its log:\n" << log;

	// Every start gives the version line and, under this X server, a word from SDL on the swap
	// interval; the damage may add a few lines, never a flood. A build with the sanitizers ends
	// with their summary between two rules of dashes: that is not the game's.
	std::vector<std::string> naming;
	size_t added = 0;
	std::istringstream lines(log);
	for (std::string line; std::getline(lines, line);) {
		if (line.rfind("-----", 0) == 0)
			break;
		if (line.find(row.logName) != std::string::npos)
			naming.push_back(line);
		if (line.find(", version ") == std::string::npos && line.find("SDL_GL_") == std::string::npos)
			++added;
	}
	EXPECT_LE(added, 10u) << "its log:\n" << log;
	std::string const after = ReadWhole(damaged);
	for (char const* text : row.writtenBack)
		EXPECT_NE(after.find(text), std::string::npos) << text << " in what was written back:\n"
		                                                << after;
	for (char const* text : row.notWrittenBack)
		EXPECT_EQ(after.find(text), std::string::npos) << text << " in what was written back:\n"
		                                                << after;
	if (!row.line)
		return;
	ASSERT_EQ(naming.size(), 1u) << "lines naming " << row.logName << " in the log:\n" << log;
	EXPECT_NE(naming[0].find(row.line), std::string::npos) << naming[0];
}

INSTANTIATE_TEST_SUITE_P(Rows, DamagedDataX11Test, ::testing::ValuesIn(kDamagedFiles),
	[](::testing::TestParamInfo<DamagedFile> const& info) { return std::string(info.param.name); });

} // namespace
