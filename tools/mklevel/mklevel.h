#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

class Level;

// The level maker: builds a level in memory from a text description and lets Level::save,
// the one writer of the level format, write its pair of files; lists what a level pair
// holds; loads a level pair in editor mode and saves it again.
//
// The description format is documented at the top of data-src/levels/france.txt; in short,
// one statement per line, "#" starts a comment, words are separated by blanks:
//
//   level [parentmap=<level>] [parentmapx=<int>] [parentmapy=<int>]
//   layer <name> sorted|unsorted
//   fill <tiledef> <x1> <y1> <x2> <y2>
//   scatter <tiledef> <x1> <y1> <x2> <y2> <one in n>
//   tile <tiledef> <x> <y>
//   supertile <tiledef> <x> <y> [height=<int>] [seethrough=1] [togglevis=<name>]
//             [colour=<r>,<g>,<b>,<a>]
//   entity <entitydef> <x> <y>
//   door <doortype> <x> <y> [<attribute>=<value> ...]
//   chair <chairtype> <x> <y> [name=<name>]
//   clickobject <clickobjectdef> <x> <y> [<attribute>=<value> ...]
//   wavemaker <type name> <x> <y> [direction=<degrees>] [radius=<number>]
//   loadposition <x> <y>
//   ambientsound <fireplace|ocean|river|forest> <x> <y>
//   node <x> <y> [macro=1] [kind=<0..2>]
//   worldmap <x> <y> <mapx> <mapy>
//   spot <x> <y> [chance=<0..1>] [encounter=<name>[:<weight>]]...
//        [complete=<mission>] [active=<mission>] [incomplete=<mission>] [inactive=<mission>]
//
// A spot is no part of the level pair: the "spots" command gathers the spots of every
// description into the game's random-encounter spots file.
//
// Every definition name must be in the demo data's tables; a mistake fails the whole
// description with the line number.
namespace mklevel {

// The file layer and the definition tables for one piece of work on level files: the assets of
// the resources folder are scanned (the current folder becomes the resources folder), the
// user folder stands for the levels folder and the levels folder is "user:", so Level::load
// and Level::save read and write there. Everything is put back when it ends, the definition
// tables are deleted, so tests can work with it in their own process.
class LevelFolders {
public:
	LevelFolders(std::filesystem::path const& resources, std::filesystem::path const& levels);
	~LevelFolders();
	LevelFolders(LevelFolders const&) = delete;
	LevelFolders& operator=(LevelFolders const&) = delete;

private:
	std::filesystem::path oldCwd;
	std::string oldUser;
};

// Adds what the description says to level, which must be new (no layers). Path nodes are
// linked at the end by the element engine's own relinking: ordinary links where a walker
// passes straight, macro links between macro nodes with the length of the path as cost.
// False with a message naming the line on any error.
bool BuildLevel(std::string const& text, Level& level, std::string* error);

// A random-encounter spot of a description: its centre, the chance that entering it starts
// anything (default 0.1), its mission conditions (kind "complete", "active", "incomplete" or
// "inactive", and the mission) and its encounters with their weights (default 1), in the
// order written.
struct Spot {
	double x = 0, y = 0;
	double chance = 0.1;
	std::vector<std::pair<std::string, std::string>> requirements;
	std::vector<std::pair<std::string, double>> encounters;
};
// BuildLevel that also hands out the description's spots.
bool BuildLevel(std::string const& text, Level& level, std::vector<Spot>* spots,
	std::string* error);
// Only the spot statements of a description (the others are not checked). False with a
// message naming the line when one is broken.
bool ReadSpots(std::string const& text, std::vector<Spot>& out, std::string* error);
// The spots file ("randomencounterspots.xml") of the levels in order, each with its spots.
std::string SpotsXml(std::vector<std::pair<std::string, std::vector<Spot>>> const& levels);

// A readable listing of a loaded level: its settings, each layer with its elements (kind,
// definition, position and what else identifies them) and its grid tiles counted by
// definition and 640 x 640 block of the grid, the load positions, ambient sounds, world-map
// positions, and the path nodes numbered as the file numbers them, with their links.
std::string DumpLevel(Level& level);

// The tool's command line without the program name:
//   [--data <resources folder>] [--levels <levels folder>] build <description> <name>
//   [--data <resources folder>] [--levels <levels folder>] dump <name>
//   [--data <resources folder>] [--levels <levels folder>] resave <name>
//   spots <output file> <description> <name> [<description> <name> ...]
// The resources folder (default $VELLUMKIT_RESOURCES, else "data") holds the definition
// tables; the levels folder (default <resources>/assets/levels) is where NAME.xml and
// NAME.bin are read and written. Returns the exit code; the listing goes to out, messages
// to err.
int Run(std::vector<std::string> const& args, std::ostream& out, std::ostream& err);

} // namespace mklevel
