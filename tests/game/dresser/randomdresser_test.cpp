// The random dresser: the seeded stream, value matching, the worked outfit read back from the
// character's own pieces with the number of values drawn, repeatability, hair and skin, the
// outfit tables' palettes, and the six script functions in a session over the demo data.
#include "game/characters/characters_testutil.h"
#include "game/session/session_testutil.h"

#include "game/characters/characterelement.h"
#include "game/characters/charactermanager.h"
#include "game/characters/characterpiece.h"
#include "game/characters/characterpiecedefs.h"
#include "game/dresser/randomdresser.h"
#include "game/story/scriptmanager.h"
#include "script/script.h"
#include "support/sourcedir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

// Every piece name the outfit tables and the hair and skin steps use.
char const* const kPieceNames[] = {"beret", "hat_simple", "hat_plain", "feather_hat_small",
	"feather_hat_plain", "feather_hat_fancy", "doublet_plain_torso", "shirt_plain_torso",
	"shirt_fancy_torso", "doublet_plain_arm_right", "doublet_plain_arm_left",
	"shirt_plain_arm_right", "shirt_plain_arm_left", "shirt_fancy_arm_right",
	"shirt_fancy_arm_left", "stripe_plain_arm_right", "stripe_plain_arm_left",
	"stripe_plain_torso", "pant_sabrenaut_right", "pant_sabrenaut_left", "pant_baggy_right",
	"pant_baggy_left", "stripe_plain_leg_right", "stripe_plain_leg_left", "collar_plain",
	"collar_big", "collar_fancy", "belt", "sashbelt", "glove_plain_left", "glove_plain_right",
	"cuff_plain_arm_left", "cuff_plain_arm_right", "cuff_fancy_arm_left", "cuff_fancy_arm_right",
	"boot_plain_left", "boot_plain_right", "boot_sock_left", "boot_sock_right",
	"boot_fancy_left", "boot_fancy_right", "tabbard", "tabbard_overlay", "hair_short",
	"hair_curly", "hair_medium", "hair_long", "beard_a", "beard_b", "beard_c", "mustache_a",
	"mustache_b", "nm_head", "nm_hand_left", "nm_hand_right", "nm_leg_left", "nm_leg_right"};

// One worn piece flattened to its name and colour, so that a whole outfit can be compared and
// printed as a vector.
struct Worn {
	std::string name;
	float r, g, b, a;
};

std::ostream& operator<<(std::ostream& out, Worn const& w)
{
	return out << w.name << " (" << w.r << " " << w.g << " " << w.b << " " << w.a << ")";
}

// Names must match exactly, while each colour channel may differ by less than 1e-6. That absorbs
// float noise yet still tells apart colours a hundredth away, such as 0.52 and 0.51.
bool operator==(Worn const& x, Worn const& y)
{
	auto near = [](float p, float q) { return std::fabs(p - q) < 1e-6f; };
	return x.name == y.name && near(x.r, y.r) && near(x.g, y.g) && near(x.b, y.b) &&
		near(x.a, y.a);
}

// Keeps the order of the character's own piece list, so comparing two results checks the sequence
// of pieces as well as which ones are worn.
std::vector<Worn> wornBy(CharacterElement const& c)
{
	std::vector<Worn> out;
	for (CharacterPiece* p : c.getCharacterPieces()) {
		Worn w;
		w.name = CharacterPieceDefs::instance()->getName(p->getCharacterPieceDef()).c_str();
		p->getColour(w.r, w.g, w.b, w.a);
		out.push_back(w);
	}
	return out;
}

class RandomDresserTest : public chartest::CharactersTest {
protected:
	// The definitions are written before the singletons are dropped, so the next instance() calls
	// work from this text. The dresser's parts hold pointers to piece definitions, so a dresser
	// made for other definitions must not be kept.
	void SetUp() override
	{
		chartest::CharactersTest::SetUp();
		std::string xml = "<characterpiecedefs>";
		for (char const* name : kPieceNames)
			xml += std::string("<piecedef name=\"") + name + "\"/>";
		file("characterpiecedefs.xml", xml + "</characterpiecedefs>");
		CharacterPieceDefs::deleteInstance();
		RandomDresser::deleteInstance();
		dresser = RandomDresser::instance();
	}
	// Both singletons go before the base fixture is torn down, so no later test meets a dresser or
	// definitions built from this test's files.
	void TearDown() override
	{
		RandomDresser::deleteInstance();
		CharacterPieceDefs::deleteInstance();
		chartest::CharactersTest::TearDown();
	}

	// Borrowed from the singleton. It dangles after deleteInstance(), so a fixture that rebuilds
	// the dresser has to assign it again.
	RandomDresser* dresser = nullptr;
};

TEST(RandomNumbersTest, TheStreamIsTheReferenceTwisterOfTheSeedsBitPattern)
{
	// The reference generator seeded with 5489 starts 3499211612, 581869302.
	RandomNumbers a(5489);
	// The upper bound is exclusive and the span from 0 to -1 wraps to 4294967295. The first
	// number, 3499211612, is below that, so the remainder leaves it whole and the cast back to
	// unsigned shows the raw draw.
	EXPECT_EQ(uint32_t(a.randomInt(0, -1)), 3499211612u);
	EXPECT_EQ(a.randomInt(0, 1000), 581869302 % 1000);
	EXPECT_EQ(a.getDrawCount(), 2);
	// -1 seeds as 4294967295; the span is taken unsigned.
	RandomNumbers b(-1);
	// The cast yields -1, so both streams get the same seed bits and their first draws over the
	// span of 10 must agree.
	RandomNumbers c(int(4294967295u));
	EXPECT_EQ(b.randomInt(-5, 5), c.randomInt(-5, 5));
	RandomNumbers d(7);
	for (int i = 0; i < 100; ++i) {
		// The span is 4 - (-3) = 7, so the results run from -3 to 3 and 4 itself must not appear.
		int const v = d.randomInt(-3, 4);
		EXPECT_GE(v, -3);
		EXPECT_LT(v, 4);
	}
}

// The palettes sit at 0.1666666, 0.5 and 0.8333333. The value 0.3333333 lies 0.1666667 from both
// lower ones and goes up to 0.5, while 0.3333332 is still nearer to 0.1666666. Values outside the
// range, such as -5 and 9, take the end of the list, and NaN must end at the highest value.
TEST_F(RandomDresserTest, TheNearestListValueIsDrawnAmongATieGoingUp)
{
	auto const& palettes = dresser->getEnemySet()->getList(RandomDresserCharacter::kPalettes);
	double const nan = std::numeric_limits<double>::quiet_NaN();
	struct Case {
		double value;
		double target;
	} const cases[] = {{-5, 0.1666666}, {0.1666666, 0.1666666}, {0.3333332, 0.1666666},
		{0.3333333, 0.5}, {0.5, 0.5}, {0.6666666, 0.5}, {0.66666665, 0.8333333},
		{0.8333333, 0.8333333}, {9, 0.8333333}, {nan, 0.8333333}};
	for (Case const& k : cases) {
		SCOPED_TRACE(k.value);
		// Compared without tolerance: the target must be the very value stored in the list, since
		// it is also checked against the picked entry's value below.
		EXPECT_EQ(RandomDresser::getTargetValue(k.value, palettes), k.target);
		RandomNumbers numbers(3);
		// Several entries may share the nearest value and the draw picks among them, so only the
		// value of the picked entry is checked, not which entry it is.
		RandomDresserValue* picked = dresser->getApproxMatchingValue(k.value, palettes, numbers);
		EXPECT_EQ(picked->value, k.target);
		EXPECT_EQ(numbers.getDrawCount(), 1) << "one draw, also for a single entry";
	}
	// The extra list of the enemy set holds one entry: value 0.5 still takes it with a draw.
	RandomNumbers numbers(1);
	auto const& extra = dresser->getEnemySet()->getList(RandomDresserCharacter::kExtra);
	ASSERT_EQ(extra.size(), 1u);
	EXPECT_EQ(dresser->getApproxMatchingValue(0.5, extra, numbers), extra[0]);
	EXPECT_EQ(numbers.getDrawCount(), 1);
}

TEST_F(RandomDresserTest, TheWorkedOutfitComesOutPieceByPieceWithItsColours)
{
	CharacterElement c(&window);
	c.addCharacterPiece(str("hat_simple"), 1, 0, 0, 1); // taken off by the dressing
	RandomNumbers numbers(1);
	// The stream is passed in instead of a seed so that its draw count can be read after the
	// dressing.
	dresser->dressCharacter(dresser->getEnemySet(), &c, 0.5, numbers);
	Worn const white{"", 1, 1, 1, 1};
	// Takes the colour by value, so setting the name leaves the shared constants below untouched.
	auto in = [](char const* name, Worn colour) {
		colour.name = name;
		return colour;
	};
	Worn const hat{"", 0.54f, 0.47f, 0.33f, 1}, feather{"", 0.81f, 0.76f, 0.16f, 1},
		doublet{"", 0.86f, 0.86f, 0.94f, 1}, grey{"", 0.52f, 0.51f, 0.5f, 1},
		belt{"", 0.31f, 0.22f, 0.17f, 1}, sash{"", 0.4f, 0.33f, 0.32f, 1},
		boots{"", 0.52f, 0.42f, 0.19f, 1}, hair{"", 0.64f, 0.49f, 0.33f, 1},
		skin{"", 0.95f, 0.95f, 0.95f, 1};
	// The order is part of the expectation: garments from hat to boots, then beard and moustache,
	// then skin. Plain cuffs leave the hands bare, so both hand pieces follow the head, while the
	// boots keep the leg pieces out. The feather colour returns on the leg stripes.
	std::vector<Worn> const expected = {in("hat_plain", hat), in("feather_hat_small", feather),
		in("doublet_plain_torso", doublet), in("shirt_fancy_arm_right", grey),
		in("shirt_fancy_arm_left", grey), in("shirt_plain_arm_right", grey),
		in("shirt_plain_arm_left", grey), in("pant_sabrenaut_right", grey),
		in("pant_sabrenaut_left", grey), in("stripe_plain_leg_right", feather),
		in("stripe_plain_leg_left", feather), in("collar_big", white), in("belt", belt),
		in("sashbelt", sash), in("cuff_plain_arm_left", white), in("cuff_plain_arm_right", white),
		in("boot_plain_left", boots), in("boot_plain_right", boots), in("beard_a", hair),
		in("mustache_a", hair), in("nm_head", skin), in("nm_hand_left", skin),
		in("nm_hand_right", skin)};
	EXPECT_EQ(wornBy(c), expected);
	// Pins the length of the random sequence. One draw more or less would shift the later choices
	// of a seed, and so change outfits that scripts ask for by number.
	EXPECT_EQ(numbers.getDrawCount(), 26);
	EXPECT_TRUE(c.getHasShoes());
}

TEST_F(RandomDresserTest, TheSameArgumentsGiveTheSameOutfitAndHairIsAddedOnTop)
{
	CharacterElement a(&window), b(&window);
	// Both characters are kept across the seeds, and the first is dressed twice for each. The
	// outfits match only if every dressing clears what was worn before it.
	for (int seed : {1, 2, -7, 123456}) {
		SCOPED_TRACE(seed);
		dresser->dressCharacter(dresser->getRochellaisSet(), &a, 0.5, seed);
		dresser->dressCharacter(dresser->getRochellaisSet(), &a, 0.5, seed);
		dresser->dressCharacter(dresser->getRochellaisSet(), &b, 0.5, seed);
		EXPECT_EQ(wornBy(a), wornBy(b)) << "dressing again replaces the outfit";
	}
	// Hair alone: four draws, nothing removed, so twice gives the hair twice.
	CharacterElement bald(&window);
	dresser->dressHair(&bald, 0, 5);
	size_t const once = bald.getCharacterPieces().size();
	dresser->dressHair(&bald, 0, 5);
	EXPECT_EQ(bald.getCharacterPieces().size(), 2 * once);
	RandomNumbers numbers(5);
	CharacterElement counted(&window);
	dresser->addHair(&counted, numbers);
	EXPECT_EQ(numbers.getDrawCount(), 4);
}

TEST_F(RandomDresserTest, HandsAndBootsDecideTheBareHandsLegsAndShoes)
{
	// The enemy hands of value 0.5: nothing, plain gloves, plain cuffs, fancy cuffs; boots of
	// value 0.1666666 start with nothing.
	struct Case {
		int handsPart; // position in the hands list
		bool bareHands;
	} const cases[] = {{2, true}, {3, false}, {4, true}, {5, true}};
	auto const& hands = dresser->getEnemySet()->getList(RandomDresserCharacter::kHands);
	// The lists hold base class pointers and the cast is unchecked, so it is right only for
	// entries of the palettes list.
	auto const* palette = static_cast<RandomDresserPalette const*>(
		dresser->getEnemySet()->getList(RandomDresserCharacter::kPalettes)[5]);
	for (Case const& k : cases) {
		SCOPED_TRACE(k.handsPart);
		CharacterElement c(&window);
		RandomNumbers numbers(9);
		// One-entry list: the part is taken with its one draw.
		std::vector<RandomDresserValue*> one = {hands[size_t(k.handsPart)]};
		// The result goes straight into addSkin as the word on the hands, and the false after it
		// stands for the boots, which is why bare legs are expected in every case.
		bool const added = dresser->addPart(&c, 0.5, one, palette, numbers);
		dresser->addSkin(&c, added, false, numbers);
		EXPECT_EQ(c.hasCharacterPiece("nm_hand_left"), k.bareHands);
		EXPECT_TRUE(c.hasCharacterPiece("nm_leg_left")) << "no boots: bare legs";
	}
	// A low enemy with no boots wears no shoes.
	for (int seed = 0; seed < 40; ++seed) {
		CharacterElement c(&window);
		dresser->dressCharacter(dresser->getEnemySet(), &c, 0, seed);
		EXPECT_EQ(c.getHasShoes(), !c.hasCharacterPiece("nm_leg_left")) << seed;
	}
}

TEST_F(RandomDresserTest, EveryPaletteFillsTheSlotsItsSetUsesAndUniformsDifferOnlyInTabards)
{
	// The count is the number of slots checked from 0 up: 4 means slots 0 to 3, while the three
	// uniform sets fill two more, 4 and 5.
	struct Set {
		RandomDresserCharacter* set;
		int slots;
	} const sets[] = {{dresser->getEnemySet(), 4}, {dresser->getSabrenautSet(), 6},
		{dresser->getCardinalsGuardSet(), 6}, {dresser->getGuardsmanSet(), 6},
		{dresser->getRochellaisSet(), 4}};
	for (Set const& s : sets)
		for (RandomDresserValue* v : s.set->getList(RandomDresserCharacter::kPalettes))
			for (int slot = 0; slot < s.slots; ++slot)
				EXPECT_FALSE(static_cast<RandomDresserPalette*>(v)->getSlot(slot).empty());
	// The same seed and value go to two different uniform sets. Equal outfits show that both make
	// the same choices in the same order.
	CharacterElement a(&window), b(&window);
	dresser->dressCharacter(dresser->getSabrenautSet(), &a, 0, 77);
	dresser->dressCharacter(dresser->getGuardsmanSet(), &b, 0, 77);
	std::vector<Worn> wa = wornBy(a), wb = wornBy(b);
	ASSERT_EQ(wa.size(), wb.size());
	for (size_t i = 0; i < wa.size(); ++i) {
		EXPECT_EQ(wa[i].name, wb[i].name);
		// rfind with position 0 tests for a prefix, so it exempts both tabbard and tabbard_overlay
		// from the colour check. Their names were still compared above.
		if (wa[i].name.rfind("tabbard", 0) != 0)
			EXPECT_EQ(wa[i], wb[i]) << wa[i].name;
	}
}

// The tables against the demo's piece definitions: every piece any part can add, and every
// hair, beard, moustache and skin piece the dressing adds by name, has a definition, so no
// garment is worn invisibly for want of its drawing.
class RandomDresserDemoPiecesTest : public RandomDresserTest {
protected:
	// Runs the base set-up first, then replaces its bare definitions with the demo's own file. A
	// missing file reads as an empty string, and the fatal assertion then keeps the test body from
	// running.
	void SetUp() override
	{
		RandomDresserTest::SetUp();
		std::ifstream in(std::string(QM_SOURCE_DIR) + "/data/assets/characterpiecedefs.xml",
			std::ios::binary);
		std::string const xml(std::istreambuf_iterator<char>(in), {});
		ASSERT_FALSE(xml.empty()) << "data/assets/characterpiecedefs.xml";
		file("characterpiecedefs.xml", xml);
		RandomDresser::deleteInstance();
		CharacterPieceDefs::deleteInstance();
		// The pointer set by the base fixture went stale with deleteInstance().
		dresser = RandomDresser::instance();
	}
};

TEST_F(RandomDresserDemoPiecesTest, EveryPieceTheDressingCanAddIsDefined)
{
	// The enemy set appears once for each of its palette values so that the dressing below covers
	// them all.
	struct Set {
		char const* name;
		RandomDresserCharacter* set;
		double value;
	} const sets[] = {{"enemy", dresser->getEnemySet(), 0.1666666},
		{"enemy", dresser->getEnemySet(), 0.5}, {"enemy", dresser->getEnemySet(), 0.8333333},
		{"sabrenaut", dresser->getSabrenautSet(), 0},
		{"cardinal's guard", dresser->getCardinalsGuardSet(), 0},
		{"guardsman", dresser->getGuardsmanSet(), 0},
		{"Rochellais", dresser->getRochellaisSet(), 0.5}};
	size_t tablePieces = 0;
	for (Set const& s : sets) {
		// 0.5 is exact in binary, so the comparison is reliable and keeps just one of the three
		// enemy rows.
		if (s.value != 0.5 && s.set == dresser->getEnemySet())
			continue; // its lists are walked once
		// The walk starts at kHats because its entries are cast to RandomDresserPart, which
		// palettes are not.
		for (int list = RandomDresserCharacter::kHats; list < RandomDresserCharacter::kListCount;
			 ++list) {
			auto const& parts = s.set->getList(list);
			for (size_t i = 0; i < parts.size(); ++i) {
				auto const* part = static_cast<RandomDresserPart const*>(parts[i]);
				for (size_t k = 0; k < part->getPieces().size(); ++k) {
					EXPECT_NE(part->getPieces()[k].definition, nullptr)
						<< s.name << " list " << list << " part " << i << " piece " << k;
					++tablePieces;
				}
			}
		}
	}
	// Guards against a pass with nothing checked, should the lists be empty.
	EXPECT_GT(tablePieces, 0u);

	// The names the dressing adds itself turn up across enough seeds, each defined.
	std::set<std::string> worn;
	CharacterElement c(&window);
	// Seven rows with 60 seeds each make 420 outfits on one character, which works because each
	// dressing replaces the last.
	for (Set const& s : sets)
		for (int seed = 0; seed < 60; ++seed) {
			dresser->dressCharacter(s.set, &c, s.value, seed);
			for (CharacterPiece* p : c.getCharacterPieces()) {
				ASSERT_NE(p->getCharacterPieceDef(), nullptr) << s.name << " seed " << seed;
				worn.insert(CharacterPieceDefs::instance()->getName(p->getCharacterPieceDef()).c_str());
			}
		}
	for (char const* name : {"hair_short", "hair_curly", "hair_medium", "hair_long", "beard_a",
			 "beard_b", "beard_c", "mustache_a", "mustache_b", "nm_head", "nm_hand_left",
			 "nm_hand_right", "nm_leg_left", "nm_leg_right"})
		EXPECT_EQ(worn.count(name), 1u) << name;
}

// The six functions in a session over the demo data.
class RandomDresserScriptTest : public sessiontest::DemoSessionTest {};

TEST_F(RandomDresserScriptTest, ScriptsDressTheNamedCharacterRepeatably)
{
	game->init("Player 1", "");
	CharacterElement* selvio = game->getCharacterManager()->getCharacter("selvio");
	ASSERT_NE(selvio, nullptr);
	auto run = [](char const* text) {
		ScriptManager::instance()->getCharacterScript()->DoLuaString(text);
	};
	// Describes a piece by a flag for its definition and a weighted colour sum, so white with a
	// definition gives "17.000000". The weights keep pure red (1) and pure blue (4) apart. Piece
	// names are not included.
	auto outfit = [&] {
		std::vector<std::string> out;
		for (CharacterPiece* p : selvio->getCharacterPieces()) {
			float r, g, b, a;
			p->getColour(r, g, b, a);
			out.push_back(
				std::to_string(p->getCharacterPieceDef() != nullptr) + std::to_string(r + 2 * g + 4 * b));
		}
		return out;
	};
	// The pairs show how arguments are read: seed 2.5 acts as 3 and -2.5 as -2, so halves round
	// up, and 0.2 and 0.1 share the nearest value 0.1666666.
	struct Case {
		char const* first;
		char const* second; // the same outfit
	} const cases[] = {
		{"randomDressEnemy('selvio', 0.5, 3)", "randomDressEnemy('selvio', 0.5, 2.5)"},
		{"randomDressEnemy('selvio', 0.2, -2)", "randomDressEnemy('selvio', 0.1, -2.5)"},
		{"randomDressSabrenaut('selvio', 0, 4)", "randomDressSabrenaut('selvio', 'x', 4)"},
		{"randomDressCardinalsGuard('selvio', 0, 4)", "randomDressCardinalsGuard('selvio', 1, 4)"},
		{"randomDressGuardsman('selvio', 0, 8)", "randomDressGuardsman('selvio', 0, 8)"},
		{"randomDressRochellais('selvio', 0.5, 8)", "randomDressRochellais('selvio', 0, 8)"},
	};
	for (Case const& k : cases) {
		SCOPED_TRACE(k.first);
		run(k.first);
		std::vector<std::string> const first = outfit();
		// Without this, two calls that both did nothing could pass as the same outfit.
		EXPECT_GT(first.size(), 6u);
		run(k.second);
		EXPECT_EQ(outfit(), first);
	}
	std::vector<std::string> const before = outfit();
	// The two literals join into one Lua chunk of three calls, which needs no separator after the
	// closing bracket.
	run("randomDressEnemy('nobody', 0.5, 1) randomDressEnemy('', 0.5, 1)"
	    "randomDressHair('nobody', 0, 1)");
	EXPECT_EQ(outfit(), before) << "an unknown name does nothing";
	run("randomDressHair('selvio', 0, 1)");
	EXPECT_GE(outfit().size(), before.size() + 2) << "beard and moustache on top";
}

} // namespace
