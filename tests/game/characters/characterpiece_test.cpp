// The body's animation types, the piece definitions and bundles read from their files, and
// one layer's play, match and shadow rules.
#include "body_testutil.h"

#include "game/characters/charactermultipiece.h"
#include "base/debug.h"
#include "support/logexpect.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

using bodytest::BodyTest;
using Types = CharacterPieceAnimTypes;

// The other tests of this file use these numbers bare, so a shift in the table breaks them too: 0
// is die_left_down, 88 stand_down, 89 stand_left, 92 stand_up, 93 walk_down, 94 walk_left and 97
// walk_up.
TEST(CharacterPieceAnimTypesTest, TypesAreTheAlphabeticalPositionsOfTheirNames)
{
	Types* types = Types::instance();
	struct Case {
		char const* name;
		int type;
		double length;
	};
	Case const cases[] = {
		{"die_left_down", 0, 1.0},
		{"die_left_up", 1, 1.0},
		{"fight_aim_pistol_down", 2, 1.0},
		{"fight_aim_rifle_up", 11, 1.0},
		{"fight_en_garde_left", 13, 1.0},
		{"fight_extend_c_down", 17, 0.23},
		{"fight_extend_r_up", 31, 0.23},
		{"fight_lunge_l_left_down", 39, 0.46},
		{"fight_parry_b_up", 56, 0.23},
		{"fight_parry_c_down", 57, 0.46},
		{"fight_parry_d_up", 66, 0.46},
		{"horse_no_rider_stand_down", 67, -1},
		{"horse_rider_trot_up", 86, -1},
		{"sit_left", 87, 1.0},
		{"stand_down", 88, 1.0},
		{"stand_left", 89, 1.0},
		{"stand_left_down", 90, 1.0},
		{"walk_left", 94, 1.0},
		{"walk_up", 97, 1.0},
		// No other spelling is a type: no right-facing names, no sitting but to the left.
		{"stand_right", -1, 0},
		{"walk_left_right", -1, 0},
		{"sit_down", -1, 0},
		{"walk", -1, 0},
		{"", -1, 0},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(types->getAnimTypeFromString(c.name), c.type);
		// A row length of -1 leaves the length unchecked. The unknown names do carry a length, so
		// type -1 must answer 0 and not read outside the table.
		if (c.length >= 0) {
			EXPECT_DOUBLE_EQ(types->getAnimTypeLength(c.type), c.length);
		}
	}
	// Strictly ascending byte order over all 98, each name finding its own type again.
	for (int t = 0; t < Types::kNumTypes; ++t) {
		str name = types->getAnimTypeName(t);
		EXPECT_EQ(types->getAnimTypeFromString(name), t) << name.c_str();
		if (t > 0) {
			// Strictly less also rules out two types sharing one name, which a look-up by name
			// could not tell apart.
			EXPECT_LT(types->getAnimTypeName(t - 1), name) << name.c_str();
		}
	}
	// One past the last type: the answer is an empty name.
	EXPECT_EQ(types->getAnimTypeName(Types::kNumTypes), str(""));
	// This is a plain TEST without the BodyTest fixture, so it removes the singleton itself.
	Types::deleteInstance();
}

TEST_F(BodyTest, PieceDefinitionsSkipUnknownTypesAndAnimationsAndKeepTheLastEntry)
{
	// Stands before the definitions are given and read, so that it is already in place when the
	// one message comes.
	TExpectLogErrors unnamed("characterpiecedefs.xml: a piecedef without a name; skipped", 1);
	pieceDefs(R"(<piecedef><charanim name="stand_left" anim="head_stand_left"/></piecedef>
		<piecedef name="hat">
		  <charanim name="stand_left" anim="head_stand_left"/>
		  <charanim name="stand_left" anim="arm_stand_left"/>
		  <charanim name="stand_right" anim="head_stand_down"/>
		  <charanim name="stand_up" anim="no_such_animation"/>
		  <charanim name="walk_up" anim="torso_walk_up"/>
		</piecedef>
		<piecedef name="torso"><charanim name="walk_down" anim="head_walk_down"/></piecedef>)");
	CharacterPieceDefs* defs = CharacterPieceDefs::instance();
	CharacterPieceDef* hat = defs->get("hat");
	ASSERT_NE(hat, nullptr);
	// Both stand_left entries are valid, so the table keeps the second, arm_stand_left, and not
	// the first.
	EXPECT_EQ(hat->getAnimationDef(89), anim("arm_stand_left")) << "the last entry wins";
	EXPECT_EQ(hat->getAnimationDef(92), nullptr) << "unknown animation";
	EXPECT_EQ(hat->getAnimationDef(97), anim("torso_walk_up"));
	// Counting over all types also catches an entry filed under a wrong number. Of the five
	// entries, the two stand_left ones share a slot, stand_right and stand_up give nothing and
	// walk_up is the second hit.
	int shown = 0;
	for (int t = 0; t < Types::kNumTypes; ++t)
		shown += hat->getAnimationDef(t) != nullptr;
	EXPECT_EQ(shown, 2) << "the right-facing entry is no type";
	// The later "torso" replaces the full one.
	CharacterPieceDef* torso = defs->get("torso");
	// The replacement is whole and not a merge: the new torso has walk_down alone, so stand_left
	// is gone.
	EXPECT_EQ(torso->getAnimationDef(93), anim("head_walk_down"));
	EXPECT_EQ(torso->getAnimationDef(89), nullptr);
	// Torso, head and arm come from the helper and hat is added here; the second torso takes the
	// place of the first and adds no entry.
	EXPECT_EQ(defs->getPieceDefs().size(), 4u) << "the unnamed one is skipped";
	EXPECT_EQ(defs->getName(hat), str("hat"));
	CharacterPieceDef stray;
	// The name is found through the definition's place in the table, so one that was never put
	// there has none.
	EXPECT_EQ(defs->getName(&stray), str(""));
	EXPECT_EQ(defs->get("nothing"), nullptr);
}

TEST_F(BodyTest, BundlesNestLaterOnesAddThemFirstInTheirOwnColourAndRefuseCycles)
{
	pieceDefs();
	// The outfit nests body, which is defined further down, and that must work. Body nesting
	// outfit would then close a circle, and self closes one alone; following either while adding
	// layers would never end.
	file("charactermultipieces.xml", R"(<charactermultipieces>
		<multipiece name="outfit" r="0.5" g="0.25">
		  <piece name="arm"/><piece name="nothing"/>
		  <multipiece name="body"/><multipiece name="missing"/>
		</multipiece>
		<multipiece name="body" b="0.75"><piece name="torso"/><piece name="head"/>
		  <multipiece name="outfit"/></multipiece>
		<multipiece name="self"><piece name="head"/><multipiece name="self"/></multipiece>
		<multipiece><piece name="torso"/></multipiece>
	</charactermultipieces>)");
	TExpectLogErrors unnamed("charactermultipieces.xml: a multipiece without a name; skipped", 1);
	std::string log;
	// The sink writes into a local string by reference, so it is set just for the loading and
	// taken off straight after.
	SetDbgSink([&log](char const* line) { log += line; });
	CharacterMultiPieces* bundles = CharacterMultiPieces::instance();
	SetDbgSink(nullptr);
	EXPECT_EQ(bundles->getMultiPieces().size(), 3u);
	EXPECT_NE(log.find("\"body\" cannot nest \"outfit\""), std::string::npos) << log;
	EXPECT_NE(log.find("\"self\" cannot nest \"self\""), std::string::npos) << log;
	// Refusing a nest drops that link alone: body keeps its torso and head, as the layers below
	// show.
	EXPECT_TRUE(bundles->get("body")->getMultiPieces().empty());
	EXPECT_TRUE(bundles->get("self")->getMultiPieces().empty());
	EXPECT_EQ(bundles->get("nowhere"), nullptr);

	CharacterElement c(&window);
	bundles->get("outfit")->addToCharacter(&c);
	struct Want {
		char const* def;
		float r, g, b;
	};
	// The outfit first adds the nested body, whose colour is 1, 1, 0.75, then its own pieces in
	// 0.5, 0.25, 1. The unknown piece "nothing" still takes up a layer, one without a name, while
	// the unknown bundle "missing" adds none.
	Want const wants[] = {
		{"torso", 1, 1, 0.75f}, {"head", 1, 1, 0.75f}, {"arm", 0.5f, 0.25f, 1}, {"", 0.5f, 0.25f, 1}};
	auto const& layers = c.getCharacterPieces();
	ASSERT_EQ(layers.size(), 4u);
	for (size_t i = 0; i < layers.size(); ++i) {
		SCOPED_TRACE(i);
		EXPECT_EQ(CharacterPieceDefs::instance()->getName(layers[i]->getCharacterPieceDef()),
			str(wants[i].def));
		float r, g, b, a;
		layers[i]->getColour(r, g, b, a);
		EXPECT_FLOAT_EQ(r, wants[i].r);
		EXPECT_FLOAT_EQ(g, wants[i].g);
		EXPECT_FLOAT_EQ(b, wants[i].b);
		EXPECT_FLOAT_EQ(a, 1);
	}
	// A colour given for the bundle reaches its own layers only.
	CharacterElement d(&window);
	bundles->get("outfit")->addToCharacter(&d, 0.1f, 0.2f, 0.3f, 0.4f);
	float r, g, b, a;
	// Layer 0 is the torso of the nested body and keeps its blue of 0.75, not the 0.3 given; layer
	// 2 is the outfit's own arm and takes the alpha of 0.4.
	d.getCharacterPieces()[0]->getColour(r, g, b, a);
	EXPECT_FLOAT_EQ(b, 0.75f);
	d.getCharacterPieces()[2]->getColour(r, g, b, a);
	EXPECT_FLOAT_EQ(a, 0.4f);
}

TEST_F(BodyTest, MissingFilesLeaveEmptyTables)
{
	// The test gives no definition text, so both tables must come up empty and still be usable.
	EXPECT_TRUE(CharacterPieceDefs::instance()->getPieceDefs().empty());
	EXPECT_TRUE(CharacterMultiPieces::instance()->getMultiPieces().empty());
}

TEST_F(BodyTest, PlayKeepsARunningLoopAndRestartsEverythingElse)
{
	// Holds one looping type, 94, and one that plays once, 0; type 88 is left out on purpose for
	// the last step below.
	pieceDefs(R"(<piecedef name="half"><charanim name="walk_left" anim="torso_walk_left"/>
		<charanim name="die_left_down" anim="torso_die_left_down"/></piecedef>)");
	CharacterPiece p(&window);
	p.setCharacterPieceDef(CharacterPieceDefs::instance()->get("half"));
	p.play(94, false, 1.0);
	// Frames of 20 ms: the frame timer takes no longer frame than 40 ms.
	for (int i = 0; i < 16; ++i) {
		frame(20);
		p.update();
	}
	double const t = p.getAnimation()->getTimePosition();
	// 16 frames of 20 ms are 0.32 s at speed 1, so a loop that really advances is past 0.2.
	ASSERT_GT(t, 0.2);

	struct Step {
		char const* what;
		int type;
		bool flip;
		double speed;
		bool restarted;
	};
	// The steps build on each other: each one is compared with what the step before left playing,
	// so their order matters.
	Step const steps[] = {
		{"the same loop again", 94, false, 1.0, false},
		{"the same loop at another speed", 94, false, 2.0, false},
		{"the same loop mirrored", 94, true, 1.0, true},
		{"a type the definition lacks", 88, false, 1.0, true},
	};
	for (Step const& s : steps) {
		SCOPED_TRACE(s.what);
		OvGUI::Animation* before = p.getAnimation();
		p.play(s.type, s.flip, s.speed);
		// A restart shows as a different Animation pointer. For the type the definition lacks, the
		// change is to null, which the checks after the loop rely on.
		EXPECT_EQ(p.getAnimation() != before, s.restarted);
		// The mirror is taken over even when nothing can play: the last step turns it from true
		// back to false.
		EXPECT_EQ(p.getFlipX(), s.flip);
	}
	EXPECT_EQ(p.getAnimation(), nullptr);
	EXPECT_EQ(p.getPriority(), -1);

	// A dying animation starts again whenever it is asked for.
	p.play(0, false, 1.0);
	OvGUI::Animation* once = p.getAnimation();
	ASSERT_NE(once, nullptr);
	p.play(0, false, 1.0);
	EXPECT_NE(p.getAnimation(), once);

	// Without a definition nothing plays.
	p.setCharacterPieceDef(nullptr);
	p.play(94, false, 1.0);
	EXPECT_FALSE(p.isAnimationVisible());
}

TEST_F(BodyTest, AMatchedLayerTakesTheOthersMirrorSpeedAndFrame)
{
	pieceDefs(R"(<piecedef name="slow"><charanim name="walk_left" anim="slow"/></piecedef>)");
	CharacterPieceDefs* defs = CharacterPieceDefs::instance();
	CharacterPiece body(&window);
	body.setCharacterPieceDef(defs->get("torso"));
	body.play(94, true, 1.25);
	// Takes the body well away from its start, so a layer that merely began to play would differ
	// in time and frame.
	for (int i = 0; i < 20; ++i) {
		frame(20);
		body.update();
	}
	CharacterPiece added(&window);
	added.setCharacterPieceDef(defs->get("head"));
	EXPECT_TRUE(added.matchAnimationWith(&body, 94));
	EXPECT_EQ(playing(&added), "head_walk_left");
	EXPECT_TRUE(added.getFlipX());
	EXPECT_DOUBLE_EQ(added.getAnimation()->getSpeedMult(), 1.25);
	EXPECT_DOUBLE_EQ(added.getAnimation()->getTimePosition(),
		body.getAnimation()->getTimePosition());
	EXPECT_EQ(added.getAnimation()->getFrameNum(), body.getAnimation()->getFrameNum());

	// Another timing plays from its start; nothing to match, or no type, is no match.
	CharacterPiece other(&window);
	other.setCharacterPieceDef(defs->get("slow"));
	// False means the frame was not taken over, not that nothing plays: the layer still shows its
	// own animation for the type.
	EXPECT_FALSE(other.matchAnimationWith(&body, 94));
	EXPECT_EQ(playing(&other), "slow");
	EXPECT_DOUBLE_EQ(other.getAnimation()->getTimePosition(), 0);
	EXPECT_FALSE(added.matchAnimationWith(&body, -1));
	EXPECT_FALSE(added.matchAnimationWith(nullptr, 94));
	CharacterPiece idle(&window);
	// The idle layer never played, so it has no animation to take a speed or time from. The added
	// layer had been mirrored at 1.25 and must not keep those values.
	EXPECT_FALSE(added.matchAnimationWith(&idle, 94));
	EXPECT_FALSE(added.getFlipX()) << "the idle layer's mirror";
	EXPECT_DOUBLE_EQ(added.getAnimation()->getSpeedMult(), 1.0) << "an idle layer has speed 1";
}

TEST_F(BodyTest, ShadowAndFadedDrawsLeaveTheLayersColour)
{
	pieceDefs();
	CharacterPiece p(&window);
	p.setCharacterPieceDef(CharacterPieceDefs::instance()->get("torso"));
	p.setColour(0.8f, 0.6f, 0.4f, 0.5f);
	p.play(88, false, 1.0);
	p.setPos(OvGUI::Vector2d(100, 100));
	struct Case {
		char const* what;
		std::function<void()> draw;
		int red, alpha;
	};
	// Alphas are out of 255 and start from the layer's own 0.5: the plain body gives 127.5, and
	// half opacity gives 63.75. Red 0.8 gives 204, while a shadow is black. The plain draw comes
	// last, so a colour left behind by the others would show in it.
	Case const cases[] = {
		{"shadow at full opacity", [&] { p.drawShadow(1.0f); }, 0, 38},
		{"shadow half faded", [&] { p.drawShadow(0.5f); }, 0, 19},
		{"faded body", [&] { p.drawWithOpacity(false, 0.3f, 0.5f); }, 204, 64},
		{"plain body", [&] { p.draw(false, 0.3f); }, 204, 128},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		// Without this the quads of the earlier draws would be counted again and the check for a
		// single quad would fail.
		recording->rec->Clear();
		c.draw();
		auto q = quads();
		ASSERT_EQ(q.size(), 1u);
		// The tolerance of 1 allows for rounding, as 127.5 may become 127 or 128.
		EXPECT_NEAR(q[0].colour.Red(), c.red, 1);
		EXPECT_NEAR(q[0].alpha, c.alpha, 1);
		float r, g, b, a;
		// Read after each draw, since a shadow or a fade may change the colour just for the
		// drawing and must leave the stored one as it was.
		p.getColour(r, g, b, a);
		EXPECT_FLOAT_EQ(r, 0.8f);
		EXPECT_FLOAT_EQ(a, 0.5f);
	}
}

} // namespace
