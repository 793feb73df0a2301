/*
 * Turns text descriptions of game levels into level files, lists a level as readable text, loads
 * and saves a level again, and gathers random-encounter spots into one XML file. Run checks the
 * command line and picks the job; BuildLevel splits the text into statements and lets a Builder
 * apply them in order to a Level, which Run then saves. Spots travel separately: they are parsed
 * by the same code but never stored in the Level, and reach disk only through the "spots" command.
 * Wrong input in a description is thrown as a Failure carrying its line number and becomes an
 * error string at the BuildLevel or ReadSpots boundary. Building, listing and saving need a live
 * LevelFolders, because it redirects process-wide state: the current directory, the user folder
 * and the game's shared tables.
 */
#include "mklevel.h"

#include "files/file.h"
#include "game/characters/nodeelement.h"
#include "game/characters/pathnodes.h"
#include "game/levels/elementengine.h"
#include "game/levels/entity.h"
#include "game/levels/entitydef.h"
#include "game/levels/entitydefs.h"
#include "game/levels/layer.h"
#include "game/levels/level.h"
#include "game/levels/loadpositionelement.h"
#include "game/levels/quadtree.h"
#include "game/levels/supertileelement.h"
#include "game/levels/tileelement.h"
#include "game/levels/tileelementdef.h"
#include "game/levels/tileelementdefs.h"
#include "game/levels/tilegridleaf.h"
#include "game/levels/tilegridnode.h"
#include "game/objects/ambientsoundelement.h"
#include "game/objects/chairelement.h"
#include "game/objects/chairtype.h"
#include "game/objects/chairtypes.h"
#include "game/objects/clickobjectelement.h"
#include "game/objects/clickobjectelementdef.h"
#include "game/objects/clickobjectelementdefs.h"
#include "game/objects/doorelement.h"
#include "game/objects/doortype.h"
#include "game/objects/doortypes.h"
#include "game/objects/wavemakerelement.h"
#include "game/objects/wavemakermanager.h"
#include "game/objects/wavemakertype.h"
#include "game/levels/worldmapposelement.h"
#include "game/session/gamewindow.h"
#include "game/story/cheats.h"
#include "toolkit/pictures/animationdefs.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/stringtable.h"
#include "toolkit/files/xmlelement.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>

namespace mklevel {

namespace fs = std::filesystem;

namespace {

// Every element of a tree (the rectangle the level files gather over).
constexpr int kEverywhere = 10000000;

// Collects the elements of one quadtree by asking for a rectangle of ten million units each way
// from the origin. A null tree gives an empty list, so callers need no check of their own.
std::vector<Element*> AllOf(Quadtree* tree)
{
	std::vector<Element*> out;
	if (tree)
		tree->getUnsortedElements(-kEverywhere, -kEverywhere, kEverywhere, kEverywhere, out);
	return out;
}

// ---- reading the description ----

struct Statement {
	int line = 0;
	// Tokenise never stores a statement without words, so words[0], the keyword, can be read
	// unchecked.
	std::vector<std::string> words;                    // the words without "key=value" ones
	std::vector<std::pair<std::string, std::string>> options; // "key=value" words, in order
};

// Thrown from any depth of parsing or building and caught only in BuildLevel and ReadSpots, which
// turn text() into the caller's error string.
class Failure {
public:
	Failure(int line, std::string message) : line(line), message(std::move(message)) {}
	std::string text() const { return "line " + std::to_string(line) + ": " + message; }

private:
	int line;
	std::string message;
};

// Splits the text into one statement per line. For example "spot 10 20 chance=0.5 # north" gives
// the words spot, 10, 20 and the option chance with value 0.5.
std::vector<Statement> Tokenise(std::string const& text)
{
	std::vector<Statement> out;
	std::istringstream in(text);
	std::string line;
	// Blank and comment lines are counted too, so the number in an error matches what a text
	// editor shows.
	for (int number = 1; std::getline(in, line); ++number) {
		// A '#' starts a comment wherever it stands, even inside a word, so no name or value can
		// contain one.
		size_t const hash = line.find('#');
		if (hash != std::string::npos)
			line.erase(hash);
		// Extraction splits on whitespace, and a carriage return counts as such, so text with
		// Windows line ends gives the same words. It also means a value cannot hold a space.
		std::istringstream words(line);
		Statement s;
		s.line = number;
		std::string w;
		while (words >> w) {
			// The split is at the first '=', so a value may contain further ones: "a=b=c" is key a
			// with value b=c. A word that begins with '=' has no key and stays an ordinary word.
			size_t const eq = w.find('=');
			if (eq != std::string::npos && eq > 0)
				s.options.emplace_back(w.substr(0, eq), w.substr(eq + 1));
			else
				s.words.push_back(w);
		}
		if (!s.words.empty())
			out.push_back(std::move(s));
	}
	return out;
}

// The whole word must be consumed, so "12px", "1.5" and an empty word fail, as does a number
// outside the range of int. from_chars ignores the locale and accepts a leading '-' but no leading
// '+' or space.
int ToInt(Statement const& s, std::string const& w)
{
	int v = 0;
	auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
	if (ec != std::errc() || end != w.data() + w.size())
		throw Failure(s.line, "'" + w + "' is not a whole number");
	return v;
}

double ToDouble(Statement const& s, std::string const& w)
{
	double v = 0;
	auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
	// from_chars accepts "inf" and "nan" as valid numbers; the finite check turns them away, so
	// range tests further on need not consider them.
	if (ec != std::errc() || end != w.data() + w.size() || !std::isfinite(v))
		throw Failure(s.line, "'" + w + "' is not a number");
	return v;
}

// The count includes the keyword itself but no options. Handlers call this first, because they
// then index words without checking the size.
void NeedWords(Statement const& s, size_t count, char const* layout)
{
	if (s.words.size() != count)
		throw Failure(s.line, std::string("expected: ") + layout);
}

// Options the statement may carry; any other fails it.
void AllowOptions(Statement const& s, std::set<std::string> const& allowed)
{
	for (auto const& [key, value] : s.options)
		if (!allowed.count(key))
			throw Failure(s.line, "'" + s.words[0] + "' takes no option '" + key + "'");
}

// The first occurrence wins when a key is repeated. The fallback is text, so a default passes
// through the same number parsing as a value from the description.
std::string Option(Statement const& s, char const* key, std::string const& fallback)
{
	for (auto const& [k, v] : s.options)
		if (k == key)
			return v;
	return fallback;
}

// Tells an option given with an empty value apart from one not given, which Option with an empty
// fallback cannot do.
bool HasOption(Statement const& s, char const* key)
{
	for (auto const& [k, v] : s.options)
		if (k == key)
			return true;
	return false;
}

// A fixed mixing of a cell's column and row, so a scatter is the same on every run.
uint32_t CellHash(int column, int row)
{
	// The casts make negative columns and rows wrap to large unsigned values, and unsigned
	// multiplication wraps by definition, so the result is the same on every platform. Changing
	// any constant or shift moves the tiles of every existing scatter.
	uint32_t h = uint32_t(column) * 0x9E3779B1u ^ (uint32_t(row) + 0x7F4A7C15u) * 0x85EBCA77u;
	h ^= h >> 15;
	h *= 0x2C1B3C6Du;
	h ^= h >> 12;
	return h;
}

// A name a spot's file carries as it stands and the game builds Lua function names from.
bool PlainName(std::string const& w)
{
	// Explicit ASCII ranges keep the answer independent of the locale. SpotsXml also relies on
	// this check: it writes these names into attributes without escaping.
	return !w.empty() && w.size() <= 64 && std::all_of(w.begin(), w.end(), [](char c) {
		return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
			c == '_';
	});
}

// Turns one "spot" statement into a Spot and needs no level. "spot 100 200 encounter=wolves:2
// active=hunt" gives position (100, 200), the default chance 0.1, one encounter wolves of weight 2
// and one requirement, active with hunt.
Spot ParseSpot(Statement const& s)
{
	NeedWords(s, 3, "spot <x> <y> [chance=<0..1>] [encounter=<name>[:<weight>]] "
					"[complete|active|incomplete|inactive=<mission>]");
	AllowOptions(s, {"chance", "encounter", "complete", "active", "incomplete", "inactive"});
	Spot spot;
	spot.x = ToDouble(s, s.words[1]);
	spot.y = ToDouble(s, s.words[2]);
	spot.chance = ToDouble(s, Option(s, "chance", "0.1"));
	if (spot.chance < 0 || spot.chance > 1)
		throw Failure(s.line, "a spot's chance lies in 0..1");
	// Walks the options in written order, so repeated encounter and mission options all
	// accumulate. A repeated chance does not: it was read above through Option, which takes the
	// first.
	for (auto const& [key, value] : s.options) {
		if (key == "chance")
			continue;
		if (key == "encounter") {
			size_t const colon = value.find(':');
			std::string const name = value.substr(0, colon);
			double weight = 1.0;
			if (colon != std::string::npos)
				weight = ToDouble(s, value.substr(colon + 1));
			if (!PlainName(name))
				throw Failure(s.line, "an encounter name is letters, digits and '_': '" + name + "'");
			if (!(weight > 0))
				throw Failure(s.line, "an encounter's weight is above 0");
			spot.encounters.emplace_back(name, weight);
		} else {
			// AllowOptions has already limited the keys, so what arrives here is one of the four
			// mission states. The key is stored as it is and later becomes the attribute name in
			// the XML.
			if (!PlainName(value))
				throw Failure(s.line, "a mission name is letters, digits and '_': '" + value + "'");
			spot.requirements.emplace_back(key, value);
		}
	}
	if (spot.encounters.empty())
		throw Failure(s.line, "a spot names at least one encounter");
	return spot;
}

// Applies statements directly to the level it is given, so a Failure halfway leaves the earlier
// elements in place and the level should then be discarded. Settings and spots are only held here;
// BuildLevel collects them after run returns.
class Builder {
public:
	explicit Builder(Level& level) : level(level), engine(*level.getElementEngine()) {}

	void run(std::vector<Statement> const& statements)
	{
		for (Statement const& s : statements)
			statement(s);
		// Linking waits until every statement has been applied, since a node may be linked to one
		// described further down.
		linkNodes();
	}

private:
	// Order matters for what goes into a layer: such elements land in the layer most recently
	// added and fail if there is none. Load positions, ambient sounds, nodes, world-map positions
	// and spots can stand anywhere.
	void statement(Statement const& s)
	{
		std::string const& word = s.words[0];
		if (word == "level")
			levelSettings(s);
		else if (word == "layer")
			layer(s);
		else if (word == "fill" || word == "scatter")
			fill(s);
		else if (word == "tile")
			tile(s);
		else if (word == "supertile")
			superTile(s);
		else if (word == "entity")
			entity(s);
		else if (word == "door")
			door(s);
		else if (word == "chair")
			chair(s);
		else if (word == "clickobject")
			clickObject(s);
		else if (word == "wavemaker")
			waveMaker(s);
		else if (word == "loadposition")
			loadPosition(s);
		else if (word == "ambientsound")
			ambientSound(s);
		else if (word == "node")
			node(s);
		else if (word == "worldmap")
			worldMap(s);
		else if (word == "spot")
			spots.push_back(ParseSpot(s));
		else
			throw Failure(s.line, "unknown statement '" + word + "'");
	}

	void levelSettings(Statement const& s)
	{
		NeedWords(s, 1, "level [parentmap=<level>] [parentmapx=<int>] [parentmapy=<int>]");
		AllowOptions(s, {"parentmap", "parentmapx", "parentmapy"});
		if (engine.getNumLayers() > 0)
			throw Failure(s.line, "'level' comes before the first layer");
		// Both numbers are parsed before anything is assigned. A second "level" statement ahead of
		// the first layer replaces the first one entirely, including the options it leaves out.
		settings = {Option(s, "parentmap", ""), ToInt(s, Option(s, "parentmapx", "0")),
			ToInt(s, Option(s, "parentmapy", "0"))};
		haveSettings = true;
	}

	void layer(Statement const& s)
	{
		NeedWords(s, 3, "layer <name> sorted|unsorted");
		AllowOptions(s, {});
		// Checked before addLayer, so a misspelt sort word does not leave a half-set layer behind.
		if (s.words[2] != "sorted" && s.words[2] != "unsorted")
			throw Failure(s.line, "a layer is 'sorted' or 'unsorted'");
		Layer* l = engine.addLayer();
		l->setName(s.words[1].c_str());
		l->setSortedDraw(s.words[2] == "sorted");
	}

	// The last layer added is the current one. Some handlers ignore the result and call it purely
	// for the check, so that a missing layer is reported before any element is created.
	Layer* currentLayer(Statement const& s)
	{
		if (engine.getNumLayers() == 0)
			throw Failure(s.line, "'" + s.words[0] + "' before the first layer");
		return engine.getLayer(engine.getNumLayers() - 1);
	}

	// Takes a heap-allocated element. If the layer refuses it, the element is deleted before the
	// throw, so callers must neither delete it nor use it after a failure.
	void file(Statement const& s, Element* e)
	{
		if (!currentLayer(s)->addElement(e)) {
			delete e;
			throw Failure(s.line, "the element could not be filed in its layer");
		}
	}

	// Never returns null: an unknown name ends the build with the line number.
	TileElementDef* tileDef(Statement const& s, std::string const& name)
	{
		TileElementDef* def = TileElementDefs::instance()->get(name.c_str());
		if (!def)
			throw Failure(s.line, "no tile definition '" + name + "'");
		return def;
	}

	// Reads words[first] and the word after it; NeedWords must already have guaranteed that both
	// exist.
	OvGUI::Vector2d point(Statement const& s, size_t first)
	{
		return OvGUI::Vector2d(ToDouble(s, s.words[first]), ToDouble(s, s.words[first + 1]));
	}

	// The 40 x 40 cells whose centres (20 + 40k on both axes) lie in [x1, x2) x [y1, y2).
	void fill(Statement const& s)
	{
		bool const scatter = s.words[0] == "scatter";
		NeedWords(s, scatter ? 7 : 6,
			scatter ? "scatter <tiledef> <x1> <y1> <x2> <y2> <one in n>"
					: "fill <tiledef> <x1> <y1> <x2> <y2>");
		AllowOptions(s, {});
		currentLayer(s);
		TileElementDef* def = tileDef(s, s.words[1]);
		int const x1 = ToInt(s, s.words[2]), y1 = ToInt(s, s.words[3]);
		int const x2 = ToInt(s, s.words[4]), y2 = ToInt(s, s.words[5]);
		// A fill is treated as a scatter that keeps one cell in one, so both keywords share the
		// loop below.
		int const oneIn = scatter ? ToInt(s, s.words[6]) : 1;
		if (x2 < x1 || y2 < y1 || oneIn < 1)
			throw Failure(s.line, "an empty or reversed rectangle, or a share below one");
		// The product is formed in double because two int sides can multiply beyond the range of
		// int. The limit of 100,000,000 square units equals 62,500 cells of 40 x 40.
		if (double(x2 - x1) * double(y2 - y1) > 100000000.0)
			throw Failure(s.line, "the rectangle is larger than the tool fills");
		// Rounding up also holds for negative input: from 0 gives -0.5 and so cell 0 (centre 20),
		// from 21 gives 0.025 and so cell 1 (centre 60), from -20 gives exactly cell -1 (centre
		// -20).
		auto firstCell = [](int from) {
			// The first k with 40k + 20 >= from.
			return int(std::ceil((double(from) - 20) / 40));
		};
		// The upper edges are exclusive. "fill grass 0 0 80 80" makes four tiles, with centres at
		// 20 and 60 on each axis, and a neighbouring fill starting at 80 adds its first column at
		// 100 without overlap.
		for (int row = firstCell(y1); 40 * row + 20 < y2; ++row)
			for (int column = firstCell(x1); 40 * column + 20 < x2; ++column) {
				// The choice depends only on the cell and the share, not on the rectangle or the
				// tile definition. Two scatters with the same share therefore pick the same cells
				// wherever they overlap.
				if (oneIn > 1 && CellHash(column, row) % uint32_t(oneIn) != 0)
					continue;
				auto* t = new TileElement(def);
				t->setPos(OvGUI::Vector2d(40 * column + 20, 40 * row + 20));
				file(s, t);
			}
	}

	void tile(Statement const& s)
	{
		NeedWords(s, 4, "tile <tiledef> <x> <y>");
		AllowOptions(s, {});
		currentLayer(s);
		// The position is read before the element is allocated: point can throw, and a raw pointer
		// would then be lost. The entity, wave-maker and marker handlers keep to the same order.
		OvGUI::Vector2d const at = point(s, 2);
		auto* t = new TileElement(tileDef(s, s.words[1]));
		t->setPos(at);
		file(s, t);
	}

	void superTile(Statement const& s)
	{
		NeedWords(s, 4, "supertile <tiledef> <x> <y> [height=<int>] [seethrough=1] "
						"[togglevis=<name>] [colour=<r>,<g>,<b>,<a>]");
		AllowOptions(s, {"height", "seethrough", "togglevis", "colour"});
		currentLayer(s);
		// Held by a unique_ptr because the option parsing below can still throw after the element
		// exists. Ownership is released only when the element is passed to file, which deletes it
		// on refusal.
		auto t = std::make_unique<SuperTileElement>(tileDef(s, s.words[1]));
		t->setPos(point(s, 2));
		t->setHeightInLevel(ToInt(s, Option(s, "height", "0")));
		// Only the exact text "1" switches this on; any other value counts as off and is not an
		// error.
		t->setSeeThroughIntersection(Option(s, "seethrough", "0") == "1");
		t->setToggleVis(Option(s, "togglevis", "").c_str());
		if (HasOption(s, "colour")) {
			std::string const c = Option(s, "colour", "");
			float rgba[4] = {1, 1, 1, 1};
			size_t start = 0;
			for (int i = 0; i < 4; ++i) {
				size_t const comma = c.find(',', start);
				// The first three numbers must be followed by a comma and the fourth must not be,
				// so the test fails for too few as well as too many parts. "1,0.5,0,1" passes,
				// "1,0.5,0" fails at its third number.
				if ((i < 3) != (comma != std::string::npos))
					throw Failure(s.line, "colour=<r>,<g>,<b>,<a>");
				// For the last number comma is npos, so the length is huge and substr stops at the
				// end of the text. The start computed after it is never used, as the loop ends
				// there.
				rgba[i] = float(ToDouble(s, c.substr(start, comma - start)));
				start = comma + 1;
			}
			t->setOverrideColour(true);
			t->setColour(rgba[0], rgba[1], rgba[2], rgba[3]);
		}
		file(s, t.release());
	}

	void entity(Statement const& s)
	{
		NeedWords(s, 4, "entity <entitydef> <x> <y>");
		AllowOptions(s, {});
		Layer* l = currentLayer(s);
		EntityDef* def = EntityDefs::instance()->getEntityDef(s.words[1].c_str());
		if (!def)
			throw Failure(s.line, "no entity definition '" + s.words[1] + "'");
		OvGUI::Vector2d const at = point(s, 2);
		auto* e = new Entity(def, l->getWindow());
		e->setPos(at);
		file(s, e);
	}

	// The options become attributes of the kind's own XML record, read by its reader.
	OvGUI::XmlElement record(Statement const& s, char const* name)
	{
		OvGUI::XmlElement xml(name);
		// Positions in these records are whole numbers, unlike those of tiles and entities, so
		// "door x 1.5 2" fails here.
		xml.setAttribute("posx", ToInt(s, s.words[2]));
		xml.setAttribute("posy", ToInt(s, s.words[3]));
		// Keys are copied unfiltered, so the caller must have run AllowOptions with the list for
		// its kind.
		for (auto const& [key, value] : s.options)
			xml.setAttribute(key.c_str(), value.c_str());
		return xml;
	}

	void door(Statement const& s)
	{
		NeedWords(s, 4, "door <doortype> <x> <y> [attribute=value ...]");
		AllowOptions(s, {"name", "destinationdoorname", "destinationlevelname",
							"destinationposx", "destinationposy", "permanentlylocked",
							"fadetocolour", "fadefromcolour", "wallname", "closedr", "closedg",
							"closedb", "closeda", "framer", "frameg", "frameb", "framea",
							"dispname"});
		Layer* l = currentLayer(s);
		DoorType* type = DoorTypes::instance()->getDoorTypeFromString(s.words[1].c_str());
		if (!type)
			throw Failure(s.line, "no door type '" + s.words[1] + "'");
		// The record is made before the door is allocated, because reading its position can throw.
		OvGUI::XmlElement xml = record(s, "door");
		auto* d = new DoorElement(type, l->getGame());
		d->readXML(xml);
		d->setLevel(&level);
		file(s, d);
		// The door is registered with the level only after its layer has accepted it. The other
		// way round, a refused door would be deleted while the level still held its pointer.
		level.addDoor(d);
	}

	void chair(Statement const& s)
	{
		NeedWords(s, 4, "chair <chairtype> <x> <y> [name=<name>]");
		AllowOptions(s, {"name"});
		Layer* l = currentLayer(s);
		ChairType* type = ChairTypes::instance()->getChairTypeFromString(s.words[1].c_str());
		if (!type)
			throw Failure(s.line, "no chair type '" + s.words[1] + "'");
		OvGUI::XmlElement xml = record(s, "chair");
		auto* c = new ChairElement(type, l->getGame());
		c->readXML(xml);
		c->setLevel(&level);
		file(s, c);
	}

	// The id is settled between reading the record and filing the object: -1 after readXML asks
	// the level for an unused id, while any other id is reported to the level.
	void clickObject(Statement const& s)
	{
		NeedWords(s, 4, "clickobject <clickobjectdef> <x> <y> [attribute=value ...]");
		AllowOptions(s, {"idwithinlevel", "name", "activatefunction", "param2", "togglevis"});
		Layer* l = currentLayer(s);
		ClickObjectElementDef* def =
			ClickObjectElementDefs::instance()->getClickObjectDefFromString(s.words[1].c_str());
		if (!def)
			throw Failure(s.line, "no click-object definition '" + s.words[1] + "'");
		OvGUI::XmlElement xml = record(s, "clickobject");
		auto* c = new ClickObjectElement(def, l->getGame());
		c->readXML(xml);
		c->setLevel(&level);
		// Numbered as the level numbers the objects it reads.
		if (c->getIdWithinLevel() == -1)
			c->setIdWithinLevel(level.getUnusedClickObjectIDWithinLevel());
		else
			level.notifyClickObjectID(c->getIdWithinLevel());
		file(s, c);
	}

	void waveMaker(Statement const& s)
	{
		NeedWords(s, 4, "wavemaker <type> <x> <y> [direction=<degrees>] [radius=<number>]");
		AllowOptions(s, {"direction", "radius"});
		currentLayer(s);
		WaveMakerManager* manager = WaveMakerManager::instance();
		WaveMakerType* type = nullptr;
		// A linear search by exact name; the !type condition ends it at the first match.
		for (int i = 0; i < manager->getNumTypes() && !type; ++i)
			if (manager->getWaveMakerType(i)->getName() == str(s.words[1].c_str()))
				type = manager->getWaveMakerType(i);
		if (!type)
			throw Failure(s.line, "no wave-maker type '" + s.words[1] + "'");
		OvGUI::Vector2d const at = point(s, 2);
		double const direction = ToDouble(s, Option(s, "direction", "270"));
		double const radius = ToDouble(s, Option(s, "radius", "10"));
		auto* w = new WaveMakerElement(type);
		w->setPos(at);
		w->setEmitDirection(direction);
		w->setEmitRadius(radius);
		file(s, w);
	}

	// Markers go into quadtrees of the engine itself rather than into a layer, which is why their
	// handlers never ask for a current layer.
	void fileMarker(Statement const&, Quadtree* tree, Element* e) { tree->addElement(e); }

	void loadPosition(Statement const& s)
	{
		NeedWords(s, 3, "loadposition <x> <y>");
		AllowOptions(s, {});
		OvGUI::Vector2d const at = point(s, 1);
		auto* p = new LoadPositionElement();
		p->setPos(at);
		fileMarker(s, engine.getLoadPositionQuadtree(), p);
	}

	void ambientSound(Statement const& s)
	{
		NeedWords(s, 4, "ambientsound <fireplace|ocean|river|forest> <x> <y>");
		AllowOptions(s, {});
		int const type = AmbientSoundElement::stringToType(s.words[1].c_str());
		// Converting the number back and comparing it with the word catches an unknown kind
		// whatever stringToType returns for it.
		if (AmbientSoundElement::typeToString(type) != str(s.words[1].c_str()))
			throw Failure(s.line, "no ambient-sound kind '" + s.words[1] + "'");
		OvGUI::Vector2d const at = point(s, 2);
		auto* a = new AmbientSoundElement();
		a->setType(type);
		a->setPos(at);
		fileMarker(s, engine.getAmbientSoundQuadtree(), a);
	}

	void node(Statement const& s)
	{
		NeedWords(s, 3, "node <x> <y> [macro=1] [kind=<0..2>]");
		AllowOptions(s, {"macro", "kind"});
		// The range check works on the int, so a value such as 256 is rejected rather than
		// wrapping to 0 in the cast to uint8_t below.
		int const kind = ToInt(s, Option(s, "kind", "0"));
		if (kind < 0 || kind > 2)
			throw Failure(s.line, "a node kind is 0, 1 or 2");
		OvGUI::Vector2d const at = point(s, 1);
		auto* n = new NodeElement();
		n->setPos(at);
		n->setMacroNode(Option(s, "macro", "0") == "1");
		n->setNodeKind(uint8_t(kind));
		fileMarker(s, engine.getNodeQuadtree(), n);
	}

	void worldMap(Statement const& s)
	{
		NeedWords(s, 5, "worldmap <x> <y> <mapx> <mapy>");
		AllowOptions(s, {});
		OvGUI::Vector2d const at = point(s, 1);
		// Words 1 and 2 are the place in the level, words 3 and 4 the matching place on the world
		// map.
		OvGUI::Vector2d const onMap = point(s, 3);
		auto* w = new WorldMapPosElement();
		w->setPos(at);
		w->setWorldMapPos(onMap);
		fileMarker(s, engine.getWorldMapPosQuadtree(), w);
	}

	// Ordinary links first (the macro links follow the ordinary graph), each node in file
	// order.
	void linkNodes()
	{
		std::vector<Element*> nodes = AllOf(engine.getNodeQuadtree());
		PathNodes::relinkNodes(engine, nodes);
		for (Element* n : nodes)
			PathNodes::relinkMacroNode(engine, n);
	}

public:
	struct Settings {
		std::string parentMap;
		int parentMapX = 0, parentMapY = 0;
	};
	Settings settings;
	// Stays false when the description has no "level" statement; BuildLevel then leaves the
	// level's parent map as it was.
	bool haveSettings = false;
	// The level holds no spots: they go into the spots file (WriteSpotsXml).
	std::vector<Spot> spots;

private:
	// Both references point into the caller's level, which must outlive the Builder.
	Level& level;
	ElementEngine& engine;
};

// ---- the listing ----

std::string Number(double v)
{
	char buffer[64];
	// Whole numbers below 1e15 are printed in full, where %.6g would turn 1234567 into
	// 1.23457e+06. Other values keep six significant digits: 0.1 stays 0.1 and 1234.5678 becomes
	// 1234.57. The spots file uses this format as well as the listing.
	if (v == std::floor(v) && std::fabs(v) < 1e15)
		std::snprintf(buffer, sizeof buffer, "%.0f", v);
	else
		std::snprintf(buffer, sizeof buffer, "%.6g", v);
	return buffer;
}

std::string At(OvGUI::Vector2d p)
{
	return "(" + Number(p.x) + ", " + Number(p.y) + ")";
}

std::string Quoted(str const& s)
{
	return std::string("\"") + s.c_str() + "\"";
}

// Gives the one-line text of an element for the listing. Each static_cast relies on the element
// type matching the real class, so a new case must pair the two correctly.
std::string Describe(Element* e)
{
	std::string const at = At(e->getPos());
	switch (e->getElementType()) {
	case kElementTile: {
		auto* t = static_cast<TileElement*>(e);
		std::string def = t->getTileDef() ? t->getTileDef()->getName().c_str() : "?";
		// Super tiles report the same element type as plain tiles; only the tile type tells them
		// apart, and it must be checked before the cast.
		if (t->getTileType() == TileElement::kSuperTile) {
			auto* st = static_cast<SuperTileElement*>(t);
			std::string out = "supertile " + def + " " + at + " height "
				+ std::to_string(st->getHeightInLevel());
			if (st->hasSeeThroughIntersection())
				out += " seethrough";
			if (!(st->getToggleVis() == str()))
				out += " togglevis " + Quoted(st->getToggleVis());
			if (st->getOverrideColour()) {
				float r, g, b, a;
				st->getColour(r, g, b, a);
				out += " colour " + Number(r) + "," + Number(g) + "," + Number(b) + ","
					+ Number(a);
			}
			return out;
		}
		return "tile " + def + " " + at;
	}
	case kElementEntity: {
		auto* en = static_cast<Entity*>(e);
		return std::string("entity ") + (en->getEntityDef() ? en->getEntityDef()->getName().c_str() : "?")
			+ " " + at;
	}
	case kElementDoor: {
		auto* d = static_cast<DoorElement*>(e);
		std::string out = std::string("door ") + d->getDoorType()->getName().c_str() + " " + at
			+ " name " + Quoted(d->getName()) + " to level "
			+ Quoted(d->getDestinationLevelName()) + " door "
			+ Quoted(d->getDestinationDoorName());
		// The destination position is listed as soon as one coordinate is non-zero; (0, 0) is left
		// out.
		if (d->getDestinationPosX() != 0 || d->getDestinationPosY() != 0)
			out += " at (" + std::to_string(d->getDestinationPosX()) + ", "
				+ std::to_string(d->getDestinationPosY()) + ")";
		if (d->isPermanentlyLocked())
			out += " locked";
		return out;
	}
	case kElementChair: {
		auto* c = static_cast<ChairElement*>(e);
		return std::string("chair ") + c->getChairType()->getName().c_str() + " " + at + " name "
			+ Quoted(c->getName());
	}
	case kElementClickObject: {
		auto* c = static_cast<ClickObjectElement*>(e);
		std::string out = std::string("clickobject ") + c->getClickObjectDef()->getName().c_str()
			+ " " + at + " id " + std::to_string(c->getIdWithinLevel()) + " name "
			+ Quoted(c->getName()) + " function " + Quoted(c->getActivateFunctionName());
		if (!(c->getParam2() == str()))
			out += " param2 " + Quoted(c->getParam2());
		if (!(c->getToggleVis() == str()))
			out += " togglevis " + Quoted(c->getToggleVis());
		return out;
	}
	case kElementWaveMaker: {
		auto* w = static_cast<WaveMakerElement*>(e);
		return std::string("wavemaker ")
			+ (w->getWaveMakerType() ? w->getWaveMakerType()->getName().c_str() : "?") + " "
			+ at + " direction " + Number(w->getEmitDirection()) + " radius "
			+ Number(w->getEmitRadius());
	}
	// A kind without a case still shows up with its number, so the listing leaves no element out.
	default:
		return "element of type " + std::to_string(e->getElementType()) + " " + at;
	}
}

// ---- the folders the tool works in ----

bool ValidName(std::string const& name)
{
	// Like PlainName but with '-' allowed. Dots, slashes and colons are excluded, so the name
	// cannot carry a path or an extension, and it can be written into the spots XML without
	// escaping.
	if (name.empty() || name.size() > 64)
		return false;
	return std::all_of(name.begin(), name.end(), [](char c) {
		return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
			|| c == '_' || c == '-';
	});
}

} // namespace

// Points the process at the given folders, after remembering the current directory and user folder
// for the destructor. Because this state is global, two of these objects should not overlap.
LevelFolders::LevelFolders(fs::path const& resources, fs::path const& levels)
	: oldCwd(fs::current_path()), oldUser(TFile::mUserDir.c_str())
{
	fs::create_directories(levels);
	// Must come before current_path changes: a relative levels folder is resolved against the
	// directory the caller started in.
	str const userDir = fs::absolute(levels).lexically_normal().string().c_str();
	fs::current_path(resources);
	// The file system is shut down before the user folder changes and scanned afterwards, so the
	// scan sees the new folder.
	TFile::ShutDownFileSystem();
	TFile::mUserDir = userDir;
	TFile::ScanForResources();
	OvGUI::Pathnames::instance()->setLevels("user:");
	GameWindow::registerLowerFolders();
}

LevelFolders::~LevelFolders()
{
	// Drops the shared definitions and tables loaded under these folders. Any Level using them
	// must be gone by now.
	Level::deleteDefinitionTables();
	OvGUI::AnimationDefs::deleteInstance();
	OvGUI::ImageMaps::deleteInstance();
	OvGUI::StringTable::deleteInstance();
	Cheats::deleteInstance();
	OvGUI::Pathnames::deleteInstance();
	TFile::ShutDownFileSystem();
	TFile::mUserDir = oldUser.c_str();
	std::error_code ignored;
	// The error_code overload is used because the other one can throw, and an exception leaving a
	// destructor ends the program.
	fs::current_path(oldCwd, ignored);
}

bool BuildLevel(std::string const& text, Level& level, std::string* error)
{
	// Spots are still parsed and checked here, so a bad "spot" line fails the build even though
	// the result is dropped.
	return BuildLevel(text, level, nullptr, error);
}

// Needs a level without layers. On failure it returns false, fills error if that is not null, and
// leaves the spots and the parent map untouched, though the level may already hold layers and
// elements.
bool BuildLevel(std::string const& text, Level& level, std::vector<Spot>* spots,
	std::string* error)
{
	if (level.getElementEngine()->getNumLayers() != 0) {
		if (error)
			*error = "the level is not new";
		return false;
	}
	Builder builder(level);
	try {
		builder.run(Tokenise(text));
	} catch (Failure const& f) {
		if (error)
			*error = f.text();
		return false;
	}
	if (spots)
		*spots = builder.spots;
	if (builder.haveSettings) {
		level.setParentMapLevelName(builder.settings.parentMap.c_str());
		level.setParentMapPos(
			OvGUI::Vector2d(builder.settings.parentMapX, builder.settings.parentMapY));
	}
	return true;
}

// Reads only the "spot" statements and skips the rest unchecked, so it needs no level or game
// data. After a failure the output is empty, never a partial list.
bool ReadSpots(std::string const& text, std::vector<Spot>& out, std::string* error)
{
	out.clear();
	try {
		for (Statement const& s : Tokenise(text))
			if (s.words[0] == "spot")
				out.push_back(ParseSpot(s));
	} catch (Failure const& f) {
		if (error)
			*error = f.text();
		out.clear();
		return false;
	}
	return true;
}

// Writes the levels and their spots in the order given. A spot on level forest at (100, 200) with
// chance 0.1 becomes an element with posx 100, posy 200 and encounterchance 0.1, holding its
// requirements first and then its encounters. Text goes in unescaped, so names must have passed
// PlainName or ValidName.
std::string SpotsXml(std::vector<std::pair<std::string, std::vector<Spot>>> const& levels)
{
	std::string xml = "<randomencounterspots>\n"
					  "  <!-- Made by tools/mklevel from the \"spot\" statements of the level "
					  "descriptions\n"
					  "       data-src/levels/NAME.txt (\"cmake --build <dir> --target "
					  "levels_data\"); edit those. -->\n";
	for (auto const& [level, spots] : levels) {
		for (Spot const& spot : spots) {
			xml += "  <spot level=\"" + level + "\" posx=\"" + Number(spot.x) + "\" posy=\"" +
				Number(spot.y) + "\" encounterchance=\"" + Number(spot.chance) + "\">\n";
			for (auto const& [kind, mission] : spot.requirements)
				xml += "    <require " + kind + "=\"" + mission + "\"/>\n";
			for (auto const& [name, weight] : spot.encounters)
				xml += "    <posenc name=\"" + name + "\" chance=\"" + Number(weight) + "\"/>\n";
			xml += "  </spot>\n";
		}
	}
	return xml + "</randomencounterspots>\n";
}

std::string DumpLevel(Level& level)
{
	std::ostringstream out;
	ElementEngine* engine = level.getElementEngine();
	out << "level " << Quoted(level.getFilename()) << "\n";
	out << "parent map " << Quoted(level.getParentMapLevelName()) << " at "
		<< At(level.getParentMapPos()) << "\n";
	out << engine->getNumLayers() << " layers\n";
	for (int i = 0; i < engine->getNumLayers(); ++i) {
		Layer* layer = engine->getLayer(i);
		std::vector<Element*> elements;
		// A layer's elements come from its three quadtrees, listed one after another. Its grid
		// tiles are kept separately and are summarised by block below instead of one line each.
		for (int tree = 0; tree < 3; ++tree) {
			std::vector<Element*> some = AllOf(layer->getQuadtree(tree));
			elements.insert(elements.end(), some.begin(), some.end());
		}
		TileGridTree::Tiles gridTiles;
		layer->getTileGrid()->getUnsortedElements(-kEverywhere, -kEverywhere, kEverywhere,
			kEverywhere, gridTiles);
		out << "layer " << i << " " << Quoted(layer->getName()) << " "
			<< (layer->getSortedDraw() ? "sorted" : "unsorted") << ": " << elements.size()
			<< " elements, " << gridTiles.size() << " grid tiles\n";
		// Grid tiles by definition and 640 x 640 block of the grid: how many in each block.
		std::map<std::pair<std::string, std::pair<int, int>>, size_t> blocks;
		for (auto const& t : gridTiles) {
			OvGUI::Vector2d const p = t->getPos();
			// Finds the lower corner of the block holding a coordinate. With blocks of 640, a tile
			// 700 past the root corner lies in the block that starts 640 past it. floor rather
			// than truncation keeps coordinates below the root corner in the right block.
			auto corner = [](double v) {
				return int(std::floor((v - TileGridNode::kRootCorner) / TileGridLeaf::kSize))
					* TileGridLeaf::kSize + TileGridNode::kRootCorner;
			};
			// A new key starts at zero, and the map's ordering sorts the lines by definition name,
			// then x, then y.
			++blocks[{t->getTileDef() ? t->getTileDef()->getName().c_str() : "?",
				{corner(p.x), corner(p.y)}}];
		}
		for (auto const& [key, count] : blocks)
			out << "  grid " << key.first << ": " << count << " tiles in the block at ("
				<< key.second.first << ", " << key.second.second << ")\n";
		for (Element* e : elements)
			out << "  " << Describe(e) << "\n";
	}

	std::vector<Element*> const loads = AllOf(engine->getLoadPositionQuadtree());
	out << loads.size() << " load positions\n";
	for (Element* e : loads)
		out << "  " << At(e->getPos()) << "\n";
	std::vector<Element*> const sounds = AllOf(engine->getAmbientSoundQuadtree());
	out << sounds.size() << " ambient sounds\n";
	for (Element* e : sounds)
		out << "  " << AmbientSoundElement::typeToString(static_cast<AmbientSoundElement*>(e)->getType()).c_str()
			<< " " << At(e->getPos()) << "\n";
	std::vector<Element*> const maps = AllOf(engine->getWorldMapPosQuadtree());
	out << maps.size() << " world-map positions\n";
	for (Element* e : maps)
		out << "  " << At(e->getPos()) << " on the map at "
			<< At(static_cast<WorldMapPosElement*>(e)->getWorldMapPos()) << "\n";

	std::vector<Element*> const nodes = AllOf(engine->getNodeQuadtree());
	// Numbers the nodes by their place in the list, so links can be printed as numbers. The table
	// must be complete before the first node is printed, because links may point forwards; a link
	// to a node outside the tree prints as "?".
	std::map<Element*, size_t> number;
	for (size_t i = 0; i < nodes.size(); ++i)
		number[nodes[i]] = i;
	auto numberOf = [&](Element* e) {
		auto it = number.find(e);
		return it == number.end() ? std::string("?") : std::to_string(it->second);
	};
	out << nodes.size() << " path nodes\n";
	for (size_t i = 0; i < nodes.size(); ++i) {
		auto* n = static_cast<NodeElement*>(nodes[i]);
		out << "  " << i << " " << At(n->getPos()) << (n->isMacroNode() ? " macro" : "")
			<< " kind " << int(n->getNodeKind()) << ": links";
		for (NodeElement* s : n->getSiblings())
			out << " " << numberOf(s);
		if (n->hasMacroSiblings()) {
			out << "; macro links";
			// Macro links and their distances are parallel lists, matched by index. Costs are
			// rounded to a tenth: 12.34 is shown as 12.3.
			for (size_t k = 0; k < n->getMacroSiblings().size(); ++k)
				out << " " << numberOf(n->getMacroSiblings()[k]) << " (cost "
					<< Number(std::round(n->getMacroSiblingDistances()[k] * 10) / 10) << ")";
		}
		out << "\n";
	}
	return out.str();
}

namespace {

// "spots <output> (<description> <name>)...": the spots file of those levels.
int WriteSpots(std::vector<std::string> const& rest, std::ostream& err)
{
	// Run has ensured an even count of at least four: the keyword, the output, then pairs. With
	// six arguments, k takes the values 2 and 4.
	std::vector<std::pair<std::string, std::vector<Spot>>> levels;
	for (size_t k = 2; k + 1 < rest.size(); k += 2) {
		std::string const& name = rest[k + 1];
		if (!ValidName(name)) {
			err << "mklevel: a level name is 1 to 64 letters, digits, '_' or '-': " << name << "\n";
			return 2;
		}
		std::ifstream in(rest[k], std::ios::binary);
		if (!in) {
			err << "mklevel: cannot read " << rest[k] << "\n";
			return 1;
		}
		std::string const text((std::istreambuf_iterator<char>(in)),
			std::istreambuf_iterator<char>());
		std::vector<Spot> spots;
		std::string error;
		if (!ReadSpots(text, spots, &error)) {
			err << "mklevel: " << rest[k] << ": " << error << "\n";
			return 1;
		}
		levels.emplace_back(name, std::move(spots));
	}
	// Opened only after every description has been read and parsed, so an error in one of them
	// leaves an existing output file as it was.
	std::ofstream out(rest[1], std::ios::binary);
	out << SpotsXml(levels);
	// Flushing here brings out write errors that buffering would hide until the stream closes; a
	// failed open is reported by the same test.
	if (!out.flush()) {
		err << "mklevel: cannot write " << rest[1] << "\n";
		return 1;
	}
	return 0;
}

} // namespace

// Returns 0 on success, 2 for a wrong command line or level name, and 1 when reading, building or
// writing fails.
int Run(std::vector<std::string> const& args, std::ostream& out, std::ostream& err)
{
	char const* const usage =
		"usage: mklevel [--data <resources>] [--levels <folder>] build <description> <name>\n"
		"       mklevel [--data <resources>] [--levels <folder>] dump <name>\n"
		"       mklevel [--data <resources>] [--levels <folder>] resave <name>\n"
		"       mklevel spots <output> <description> <name> [<description> <name> ...]\n";
	char const* env = std::getenv("VELLUMKIT_RESOURCES");
	// An empty environment variable counts as unset. A --data option overrides either source.
	fs::path resources = env && *env ? env : "data";
	fs::path levels;
	size_t i = 0;
	// Takes options in pairs, and only ahead of the command. An unknown option or one without a
	// value ends the loop and stays in rest, where it matches no command and leads to the usage
	// text.
	for (; i + 1 < args.size() && args[i].rfind("--", 0) == 0; i += 2) {
		if (args[i] == "--data")
			resources = args[i + 1];
		else if (args[i] == "--levels")
			levels = args[i + 1];
		else
			break;
	}
	std::vector<std::string> const rest(args.begin() + std::ptrdiff_t(i), args.end());
	// Handled before the resource checks, since collecting spots needs neither the assets folder
	// nor a Level.
	if (!rest.empty() && rest[0] == "spots") {
		if (rest.size() < 4 || rest.size() % 2 != 0) {
			err << usage;
			return 2;
		}
		return WriteSpots(rest, err);
	}
	bool const known = (rest.size() == 3 && rest[0] == "build")
		|| (rest.size() == 2 && (rest[0] == "dump" || rest[0] == "resave"));
	if (!known) {
		err << usage;
		return 2;
	}
	std::string const& name = rest.back();
	if (!ValidName(name)) {
		err << "mklevel: a level name is 1 to 64 letters, digits, '_' or '-': " << name << "\n";
		return 2;
	}
	std::error_code ec;
	// With an error_code the test does not throw; a folder that cannot be examined counts as
	// missing.
	if (!fs::is_directory(resources / "assets", ec)) {
		err << "mklevel: no assets folder in " << resources << "\n";
		return 1;
	}
	// Made absolute while the starting directory is still current; LevelFolders changes it below.
	resources = fs::absolute(resources);
	if (levels.empty())
		levels = resources / "assets" / "levels";
	levels = fs::absolute(levels);

	std::string description;
	// The description is read before LevelFolders exists, because its path may be relative to the
	// caller's directory.
	if (rest[0] == "build") {
		std::ifstream in(rest[1], std::ios::binary);
		if (!in) {
			err << "mklevel: cannot read " << rest[1] << "\n";
			return 1;
		}
		description.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}

	LevelFolders folders(resources, levels);
	// Declared after folders so that it is destroyed first, while the definitions its elements
	// were built from still exist.
	Level level(nullptr, nullptr);
	if (rest[0] == "build") {
		std::string error;
		if (!BuildLevel(description, level, &error)) {
			err << "mklevel: " << rest[1] << ": " << error << "\n";
			return 1;
		}
	} else if (!level.load(rest[0] == "resave", name.c_str())) {
		err << "mklevel: the level " << name << " could not be read whole from " << levels
			<< "\n";
		return 1;
	}
	// Returns before the save, so listing a level never rewrites its files; build and resave both
	// go on to it.
	if (rest[0] == "dump") {
		out << DumpLevel(level);
		return 0;
	}
	if (!level.save(name.c_str())) {
		err << "mklevel: the level " << name << " could not be written to " << levels << "\n";
		return 1;
	}
	return 0;
}

} // namespace mklevel
