// The body art maker (tools/mkbody): the animation types by index, the committed body data
// remade byte for byte through mkatlas and mkanims, every piece and bundle the game and the
// demo scripts name, and the layer order its priorities give.
#include "mkanims.h"
#include "mkbody.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>
#include "support/sourcedir.h"

namespace {

namespace fs = std::filesystem;

fs::path const kSource = QM_SOURCE_DIR;
fs::path const kAssets = kSource / "data" / "assets";

std::string ReadFile(fs::path const& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(fs::path const& path, std::string const& text)
{
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out << text;
}

std::vector<std::smatch> Matches(std::string const& text, std::regex const& pattern)
{
	return {std::sregex_iterator(text.begin(), text.end(), pattern), std::sregex_iterator()};
}

// The definition files are written one element a line.
std::vector<std::string> Lines(std::string const& text)
{
	std::vector<std::string> lines;
	std::istringstream in(text);
	for (std::string line; std::getline(in, line);)
		lines.push_back(line);
	return lines;
}

// Piece definition name to its animations, animation type to animation name.
std::map<std::string, std::map<std::string, std::string>> PieceDefs(std::string const& xml)
{
	std::map<std::string, std::map<std::string, std::string>> defs;
	std::regex const piecedef(R"re(<piecedef name="(\w+)">)re");
	std::regex const charanim(R"re(<charanim name="(\w+)" anim="(\w+)"/>)re");
	std::map<std::string, std::string>* current = nullptr;
	std::smatch m;
	for (std::string const& line : Lines(xml)) {
		if (std::regex_search(line, m, piecedef))
			current = &defs[m[1].str()];
		else if (std::regex_search(line, m, charanim) && current)
			(*current)[m[1].str()] = m[2].str();
	}
	return defs;
}

struct Frame {
	std::string cell;
	int priority = 0;
};

// Animation name to its frames.
std::map<std::string, std::vector<Frame>> Animations(std::string const& text)
{
	std::map<std::string, std::vector<Frame>> anims;
	std::vector<Frame>* current = nullptr;
	std::regex const anim(R"re(^anim (\w+) )re");
	std::regex const frame(R"re(^frame (\w+) .*priority=(-?\d+)$)re");
	std::istringstream lines(text);
	std::string line;
	std::smatch m;
	while (std::getline(lines, line)) {
		if (std::regex_search(line, m, anim))
			current = &anims[m[1].str()];
		else if (std::regex_search(line, m, frame) && current)
			current->push_back({m[1].str(), std::stoi(m[2].str())});
	}
	return anims;
}

TEST(MkBodyTest, AnimationTypesAreIndexedInTheOrderOfTheirNames)
{
	std::vector<std::string> const names = mkbody::AnimTypeNames();
	ASSERT_EQ(names.size(), 98u);
	EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
	struct Case {
		int index;
		char const* name;
		double length;
	};
	for (Case const& c : {Case{0, "die_left_down", 1.0}, Case{1, "die_left_up", 1.0},
	                      Case{2, "fight_aim_pistol_down", 1.0}, Case{13, "fight_en_garde_left", 1.0},
	                      Case{21, "fight_extend_c_up", 0.23}, Case{32, "fight_lunge_c_down", 0.46},
	                      Case{51, "fight_parry_a_up", 0.23}, Case{57, "fight_parry_c_down", 0.46},
	                      Case{67, "horse_no_rider_stand_down", 1.0},
	                      Case{86, "horse_rider_trot_up", 1.0}, Case{87, "sit_left", 1.0},
	                      Case{88, "stand_down", 1.0}, Case{89, "stand_left", 1.0},
	                      Case{94, "walk_left", 1.0}, Case{97, "walk_up", 1.0}}) {
		EXPECT_EQ(names[size_t(c.index)], c.name) << c.index;
		EXPECT_DOUBLE_EQ(mkbody::AnimTypeLength(c.name), c.length) << c.name;
	}
	for (std::string const& name : names)
		EXPECT_EQ(name.find("right"), std::string::npos) << name;
}

// One regeneration makes the image maps, the animation definitions and both definition files
// from data-src and the tool's drawing; what is committed is exactly that.
TEST(MkBodyTest, TheCommittedDataIsWhatTheToolsMake)
{
	mkbody::Files const files = mkbody::MakeBodyFiles();
	EXPECT_TRUE(files.pieceDefs == ReadFile(kAssets / "characterpiecedefs.xml"))
		<< "remake it with the target atlas_images or animations_data";
	EXPECT_TRUE(files.multiPieces == ReadFile(kAssets / "charactermultipieces.xml"));

	std::string text = ReadFile(kSource / "data-src" / "animations.txt");
	if (!text.empty() && text.back() != '\n')
		text += '\n';
	std::string bytes, error;
	ASSERT_TRUE(AnimationTextToBinary(text + files.animations, &bytes, &error)) << error;
	EXPECT_TRUE(bytes == ReadFile(kAssets / "animationdefs.bin"))
		<< "remake it with the target animations_data";

	fs::path const work = fs::temp_directory_path() / ("mkbody_test_" + std::to_string(::getpid()));
	fs::remove_all(work);
	fs::create_directories(work / "graphics");
	WriteFile(work / "bodyatlas.txt", files.atlas);
	std::string const command = std::string(qmtest::atlasProgram()) + " atlas '" +
	                            (kSource / "data-src" / "atlas.txt").string() + "' '" +
	                            (work / "bodyatlas.txt").string() + "' '" +
	                            (work / "graphics").string() + "'";
	ASSERT_EQ(std::system(command.c_str()), 0) << command;
	std::set<std::string> made;
	for (auto const& entry : fs::directory_iterator(work / "graphics")) {
		std::string name = entry.path().filename().string();
		made.insert(name);
		EXPECT_TRUE(ReadFile(entry.path()) == ReadFile(kAssets / "graphics" / name))
			<< name << ": remake it with the target atlas_images";
	}
	EXPECT_EQ(made.count("imagemaps.xml"), 1u);
	for (auto const& entry : fs::directory_iterator(kAssets / "graphics")) {
		std::string name = entry.path().filename().string();
		if (name.rfind("body_", 0) == 0) {
			EXPECT_EQ(made.count(name), 1u) << name << " is made no more";
		}
	}
	fs::remove_all(work);
}

// The pieces the game asks for by name are defined; every entry plays a known animation type
// with an animation whose cells are drawn; skin covers every type a person plays.
TEST(MkBodyTest, EveryPieceTheGameNamesPlaysDrawnAnimations)
{
	mkbody::Files const files = mkbody::MakeBodyFiles();
	auto const defs = PieceDefs(files.pieceDefs);
	auto const anims = Animations(files.animations);
	std::set<std::string> cells;
	std::regex const cell(R"re(^cell (\w+) )re");
	std::smatch m;
	for (std::string const& line : Lines(files.atlas))
		if (std::regex_search(line, m, cell))
			cells.insert(m[1].str());
	std::vector<std::string> const types = mkbody::AnimTypeNames();
	std::set<std::string> const typeSet(types.begin(), types.end());

	for (char const* name : {"nm_torso", "nm_hand_left", "nm_hand_right", "nm_head", "nm_leg_left",
	                         "nm_leg_right", "nm_arm_left", "nm_arm_right", "hair_long",
	                         "sword_sheathed", "sword_drawn", "pistol_sheathed", "pistol_drawn",
	                         "rifle_sheathed", "rifle_drawn", "hat_tricorne", "boots_brown",
	                         "horse_body_back", "horse_body_front", "horse_leg_back",
	                         "horse_leg_front", "horse_tail", "horse_mane", "bridle", "saddle",
	                         "stirup"})
		EXPECT_EQ(defs.count(name), 1u) << name;
	for (auto const& [piece, entries] : defs) {
		EXPECT_FALSE(entries.empty()) << piece;
		for (auto const& [type, anim] : entries) {
			EXPECT_EQ(typeSet.count(type), 1u) << piece << ": " << type;
			auto found = anims.find(anim);
			ASSERT_NE(found, anims.end()) << piece << ": " << anim;
			EXPECT_FALSE(found->second.empty()) << anim;
			for (Frame const& f : found->second)
				EXPECT_EQ(cells.count(f.cell), 1u) << anim << ": " << f.cell;
		}
	}
	for (std::string const& type : types) {
		bool person = type.rfind("horse_no_rider_", 0) != 0;
		bool horse = type.rfind("horse_", 0) == 0;
		EXPECT_EQ(defs.at("nm_torso").count(type), person ? 1u : 0u) << type;
		EXPECT_EQ(defs.at("nm_head").count(type), person ? 1u : 0u) << type;
		EXPECT_EQ(defs.at("horse_body_front").count(type), horse ? 1u : 0u) << type;
	}
	// Beards and moustaches show only where the face does.
	for (char const* face : {"beard_a", "beard_b", "beard_c", "mustache_a", "mustache_b"}) {
		EXPECT_EQ(defs.at(face).count("stand_down"), 1u) << face;
		EXPECT_EQ(defs.at(face).count("stand_left"), 1u) << face;
		EXPECT_EQ(defs.at(face).count("stand_up"), 0u) << face;
		EXPECT_EQ(defs.at(face).count("stand_left_up"), 0u) << face;
	}
	EXPECT_EQ(cells.count("character_shadow"), 1u);
	EXPECT_EQ(cells.count("footprint"), 1u);
}

// Layers are ordered by the depth of their body part in each frame: the far arm behind the
// torso facing left, a sword held forward behind the body facing up, hair behind a face.
TEST(MkBodyTest, PrioritiesOrderTheLayersByDepth)
{
	mkbody::Files const files = mkbody::MakeBodyFiles();
	auto const defs = PieceDefs(files.pieceDefs);
	auto const anims = Animations(files.animations);
	auto priority = [&](std::string const& piece, std::string const& type, size_t frame) {
		std::vector<Frame> const& frames = anims.at(defs.at(piece).at(type));
		return frames.at(std::min(frame, frames.size() - 1)).priority;
	};
	struct Case {
		char const* type;
		char const* behind;
		char const* before;
	};
	for (Case const& c : {Case{"stand_left", "nm_arm_right", "nm_torso"},
	                      Case{"stand_left", "nm_torso", "nm_arm_left"},
	                      Case{"stand_left", "nm_leg_right", "nm_leg_left"},
	                      Case{"stand_down", "nm_torso", "nm_arm_right"},
	                      Case{"stand_down", "nm_leg_left", "nm_torso"},
	                      Case{"stand_down", "hair_long", "nm_head"},
	                      Case{"stand_up", "nm_head", "hair_long"},
	                      Case{"stand_down", "nm_arm_left", "shirt_plain_arm_left"},
	                      Case{"stand_down", "shirt_plain_arm_left", "nm_hand_left"},
	                      Case{"stand_down", "nm_leg_left", "pant_sabrenaut_left"},
	                      Case{"stand_down", "pant_sabrenaut_left", "boot_plain_left"},
	                      Case{"stand_down", "hair_long", "hat_plain"},
	                      Case{"stand_up", "sword_sheathed", "nm_torso"},
	                      Case{"stand_up", "nm_torso", "rifle_sheathed"},
	                      Case{"stand_down", "rifle_sheathed", "nm_torso"},
	                      Case{"fight_en_garde_up", "sword_drawn", "nm_torso"},
	                      Case{"fight_en_garde_down", "nm_torso", "sword_drawn"},
	                      Case{"fight_en_garde_left", "nm_arm_right", "nm_torso"},
	                      Case{"horse_rider_stand_left", "nm_leg_right", "nm_leg_left"},
	                      // The random dresser's garments stack over what they cover.
	                      Case{"stand_down", "doublet_plain_torso", "stripe_plain_torso"},
	                      Case{"stand_down", "stripe_plain_torso", "tabbard"},
	                      Case{"stand_down", "tabbard", "tabbard_overlay"},
	                      Case{"stand_down", "tabbard", "sashbelt"},
	                      Case{"stand_down", "shirt_plain_arm_left", "shirt_fancy_arm_left"},
	                      Case{"stand_down", "shirt_fancy_arm_left", "stripe_plain_arm_left"},
	                      Case{"stand_down", "nm_hand_left", "cuff_fancy_arm_left"},
	                      Case{"stand_down", "nm_hand_right", "glove_plain_right"},
	                      Case{"stand_down", "pant_baggy_left", "stripe_plain_leg_left"},
	                      Case{"stand_down", "pant_baggy_left", "boot_fancy_left"},
	                      Case{"stand_down", "nm_head", "beard_a"},
	                      Case{"stand_down", "beard_c", "mustache_b"},
	                      Case{"stand_down", "hat_simple", "feather_hat_fancy"},
	                      Case{"stand_down", "doublet_plain_arm_right", "collar_big"},
	                      Case{"stand_down", "collar_fancy", "nm_head"},
	                      Case{"stand_up", "collar_plain", "hair_short"}}) {
		SCOPED_TRACE(std::string(c.type) + ": " + c.behind + " behind " + c.before);
		for (size_t frame = 0; frame < 4; ++frame)
			EXPECT_LT(priority(c.behind, c.type, frame), priority(c.before, c.type, frame));
	}
	// Within one animation the order changes with the pose: walking toward the viewer, an arm
	// swung back goes behind the torso and comes before it again as it swings forward.
	auto const& arm = anims.at(defs.at("nm_arm_left").at("walk_down"));
	auto const& torso = anims.at(defs.at("nm_torso").at("walk_down"));
	ASSERT_EQ(arm.size(), 4u);
	ASSERT_EQ(torso.size(), 4u);
	EXPECT_GT(arm[0].priority, torso[0].priority);
	EXPECT_LT(arm[2].priority, torso[2].priority);
}

// A horse is drawn in two halves: the pieces up to 549 behind anyone at its flank, the others
// in front, the rider slotted in at 1200 facing down, 1300 down-left and up, 1400 left and
// up-left. The far end lies in the rear half; what is nearer than the rider comes after it.
TEST(MkBodyTest, HorsePiecesSplitIntoHalvesAroundTheRider)
{
	mkbody::Files const files = mkbody::MakeBodyFiles();
	auto const defs = PieceDefs(files.pieceDefs);
	auto const anims = Animations(files.animations);
	struct Case {
		char const* direction;
		int rider;
		char const* rear;    // a piece of the rear half
		char const* front;   // a front-half piece under the rider
		char const* over;    // a piece over the rider
	};
	for (Case const& c : {Case{"down", 1200, "horse_tail", "saddle", "horse_body_front"},
	                      Case{"left_down", 1300, "horse_leg_back", "horse_body_back", "bridle"},
	                      Case{"left", 1400, "horse_tail", "horse_body_front", "stirup"},
	                      Case{"left_up", 1400, "horse_body_front", "saddle", "horse_tail"},
	                      Case{"up", 1300, "horse_leg_front", "horse_body_back", "horse_tail"}}) {
		for (char const* group : {"horse_no_rider_stand_", "horse_rider_trot_"}) {
			std::string const type = std::string(group) + c.direction;
			SCOPED_TRACE(type);
			auto first = [&](char const* piece) {
				return anims.at(defs.at(piece).at(type)).at(0).priority;
			};
			EXPECT_LE(first(c.rear), 549);
			EXPECT_GE(first(c.front), 550);
			EXPECT_LT(first(c.front), c.rider);
			EXPECT_GE(first(c.over), c.rider);
		}
	}
}

// Every bundle names defined pieces and bundles without a cycle; the demo characters' scripts
// dress them in bundles that exist or through the random dresser.
TEST(MkBodyTest, BundlesNameDefinedPiecesAndTheDemoWearsThem)
{
	mkbody::Files const files = mkbody::MakeBodyFiles();
	auto const defs = PieceDefs(files.pieceDefs);
	std::map<std::string, std::vector<std::string>> nested;
	std::regex const bundle(R"re(^  <multipiece name="(\w+)"[^/]*>$)re");
	std::regex const piece(R"re(<piece name="(\w+)"/>)re");
	std::regex const inner(R"re(^    <multipiece name="(\w+)"/>)re");
	std::string current;
	std::smatch m;
	for (std::string const& line : Lines(files.multiPieces)) {
		if (std::regex_search(line, m, bundle)) {
			current = m[1].str();
			nested[current];
		} else if (std::regex_search(line, m, piece)) {
			EXPECT_EQ(defs.count(m[1].str()), 1u) << current << ": " << m[1].str();
		} else if (std::regex_search(line, m, inner)) {
			nested[current].push_back(m[1].str());
		}
	}
	ASSERT_FALSE(nested.empty());
	std::function<bool(std::string const&, std::set<std::string>&)> acyclic =
		[&](std::string const& name, std::set<std::string>& path) {
			if (!path.insert(name).second)
				return false;
			for (std::string const& n : nested[name])
				if (!acyclic(n, path))
					return false;
			path.erase(name);
			return true;
		};
	for (auto const& [name, bundles] : nested) {
		for (std::string const& n : bundles)
			EXPECT_EQ(nested.count(n), 1u) << name << ": " << n;
		std::set<std::string> path;
		EXPECT_TRUE(acyclic(name, path)) << name;
	}

	std::string const characters = ReadFile(kAssets / "characters.xml");
	std::string const scripts = ReadFile(kAssets / "scripts" / "characters.lua");
	int worn = 0;
	for (auto const& m : Matches(scripts, std::regex(R"re(\bwear\(\w+, "(\w+)"\))re"))) {
		EXPECT_EQ(nested.count(m[1].str()), 1u) << m[1].str();
		++worn;
	}
	// Each character's init_ dresses it: in its own outfit or through the random dresser.
	for (auto const& m : Matches(characters, std::regex(R"re(<character name="(\w+)")re"))) {
		std::string const name = m[1].str();
		size_t const from = scripts.find("function init_" + name + "(");
		ASSERT_NE(from, std::string::npos) << name;
		std::string const init = scripts.substr(from, scripts.find("\nend", from) - from);
		EXPECT_TRUE(init.find("\"outfit_" + name + "\"") != std::string::npos ||
		            init.find("randomDress") != std::string::npos)
			<< name;
	}
	EXPECT_GT(worn, 0);
}

} // namespace
