// A character's body: the nude layers the equipment leaves bare, the drawing (shadow,
// reticle, layers in priority order, the dead body's black copy) through the recording
// renderer, the animation the body plays for walking, standing and dying in each facing,
// the footsteps heard through the sound system's plays, and the particle bursts.
#include "body_testutil.h"

#include "game/economy/horseelement.h"
#include "game/economy/itemtypes.h"
#include "game/levels/tileelement.h"
#include "game/levels/tileelementdefs.h"
#include "game/objects/particleengine.h"
#include "game/objects/soundeffectsystem.h"
#include "game/objects/tsoundhelper.h"
#include "game/levels/targetreticle.h"
#include "game/characters/camera.h"
#include "game/session/gamewindow.h"
#include "support/logexpect.h"
#include "toolkit/core/eggtimers.h"
#include "toolkit/files/random.h"
#include "toolkit/files/utils.h"
#include "game/characters/characterstate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

// The parts of a session a body reaches: the camera, the active level, the particle engines,
// the reticle and the player's target and highlight.
namespace {
// The tag lives in an unnamed namespace, so it is a different type in each translation unit. Other
// tests can specialise the same access template with their own tag without two definitions of one
// specialisation clashing at link time.
struct TestFileTag;
} // namespace
template <>
struct GameWindowTestAccessFor<TestFileTag> {
	// The level is stored as a plain pointer: the fixture owns it and must keep it alive until
	// stop() has cleared it. The camera and both particle engines are given the window itself, so
	// they must not outlive it.
	static void start(GameWindow& g, Level* active)
	{
		g.camera = std::make_unique<Camera>(&g);
		g.activeLevel = active;
		g.particleEngine = std::make_unique<ParticleEngine>(&g, 300);
		g.particleEngineOnTop = std::make_unique<ParticleEngine>(&g, 20);
		g.targetReticle = std::make_unique<TargetReticle>();
	}
	static void aimAt(GameWindow& g, Element* highlighted, Element* target)
	{
		g.highlightedElement = highlighted;
		g.playersTarget = target;
	}
	// Undoes start() while the window still exists. The level, highlight and target are borrowed
	// pointers, so they are only set to null; their owners destroy them.
	static void stop(GameWindow& g)
	{
		g.camera.reset();
		g.particleEngine.reset();
		g.particleEngineOnTop.reset();
		g.targetReticle.reset();
		g.activeLevel = nullptr;
		aimAt(g, nullptr, nullptr);
	}
};
using GameWindowTestAccess = GameWindowTestAccessFor<TestFileTag>;

namespace {

using OvGUI::Vector2d;
using Types = CharacterPieceAnimTypes;

// Every effect has samples enough for the plays of a test: a sample counts as playing until
// the egg timers run out its length, which they never do here.
std::string Effects()
{
	// Sample names are the effect name plus an index, for example footstep_soft0 to
	// footstep_soft15. They only have to be distinct: the tests look at the requested plays, not
	// at sound data.
	std::string xml = "<soundeffects>";
	for (char const* name : {"footstep_soft", "footstep_hard", "footstep_firm", "footstep_wood",
	         "horsestep_soft", "horsestep_hard"}) {
		xml += std::string("<sound name=\"") + name + "\">";
		for (int i = 0; i < 16; ++i)
			xml += "<sample filename=\"" + std::string(name) + std::to_string(i) + "\"/>";
		xml += "</sound>";
	}
	return xml + "</soundeffects>";
}

// A state that leaves the body alone, standing in for the walking state: the test asks for
// the walk itself after each update.
class Moving : public CharacterState {
public:
	explicit Moving(CharacterElement* c) : CharacterState(c) {}
	// Left empty so that making this the active state starts no animation; whatever the body plays
	// afterwards was asked for by the test.
	void initSelf() override {}
	bool canRunAIScript() override { return false; }
	str getDebugInfo() override { return "moving"; }
	int getStateNum() override { return 3; }
	Element* getGenericTarget() override { return nullptr; }
};

// One call of the play listener. The listener's integer argument is dropped, as no test here looks
// at it.
struct Play {
	std::string effect;
	float volume;
	float pan;
};

// Fixture for a body inside a small running session. Characters hold plain pointers to the level
// and the game window, which decides the order in TearDown. Tests move the clock with run() or
// live() and then read the recorded quads, the plays or the particle lists.
class CharacterBodyTest : public bodytest::BodyTest {
protected:
	void SetUp() override
	{
		bodytest::BodyTest::SetUp();
		// A fixed seed makes the random choices, such as the number of sparks in a hit, the same
		// in each run.
		OvGUI::Random::instance()->seed(20240611);
		pieceDefs();
		town = level();
		game = std::make_unique<GameWindow>();
		GameWindowTestAccess::start(*game, town.get());
		game->setSpriteLeft(0);
		game->setSpriteTop(0);
	}
	void TearDown() override
	{
		// Characters go first because they point into the level and the window. The window goes
		// before the level, after stop() has taken the level pointer out of it, and the singletons
		// follow once nothing in the fixture uses them.
		characters.clear();
		GameWindowTestAccess::stop(*game);
		game.reset();
		town.reset();
		// The listener set in listen() captures the fixture, so it has to be removed before the
		// fixture is destroyed.
		SoundEffectSystem::setPlayListener({});
		SoundEffectSystem::deleteInstance();
		TSoundHelper::deleteInstance();
		OvGUI::EggTimers::deleteInstance();
		ItemTypes::deleteInstance();
		TileElementDefs::deleteInstance();
		bodytest::BodyTest::TearDown();
	}

	// A character of the town at p with the three full layers in white, no AI.
	CharacterElement* body(Vector2d p = Vector2d(100, 100))
	{
		auto c = std::make_unique<CharacterElement>(&window);
		c->setHasAIScript(false);
		c->setGameWindow(game.get());
		c->setLevel(town.get(), p);
		for (auto const& k : bodytest::kPieceKinds)
			c->addCharacterPiece(k.name, 1, 1, 1, 1);
		// The fixture keeps ownership until TearDown. The returned pointer stays valid when more
		// bodies are added, since a growing vector moves the unique_ptrs and not the characters.
		characters.push_back(std::move(c));
		return characters.back().get();
	}
	static std::vector<std::string> layerNames(CharacterElement* c)
	{
		// Names come out in the order of the character's own layer list, which depends on when
		// layers were added; callers that only want the set have to sort.
		std::vector<std::string> out;
		for (CharacterPiece* p : c->getCharacterPieces())
			out.push_back(CharacterPieceDefs::instance()->getName(p->getCharacterPieceDef()).c_str());
		return out;
	}
	// Frames of the fake clock with the body's layers updated.
	void run(CharacterElement* c, int frames, uint32_t ms)
	{
		// Only the layers are updated here, not the character, so its active state gets no chance
		// to ask for another animation. Use live() when the state and the step timing have to run
		// too.
		for (int i = 0; i < frames; ++i) {
			frame(ms);
			c->updateCharacterPieces();
		}
	}
	// The character's updates over that many seconds, in frames of 20 ms (the frame timer
	// takes no frame longer than 40 ms).
	void live(CharacterElement* c, double seconds)
	{
		// Adding 0.5 before the cast rounds to the nearest frame count, so a quotient just under a
		// whole number loses no frame. Times that are no multiple of 0.02 are rounded: 0.25 s
		// gives 12.5, hence 13 frames or 0.26 s.
		for (int i = 0; i < int(seconds / 0.02 + 0.5); ++i) {
			frame(20);
			c->update();
		}
	}
	// From now on nothing but the test asks for the body's animation.
	static void hold(CharacterElement* c)
	{
		// The old state is taken out before the new one goes in. Without this, live() would update
		// the original state, which could start a stand or walk of its own between two requests of
		// the test.
		c->eraseActiveStateBeforeTransitionToOther();
		c->setActiveState(new Moving(c));
	}
	void listen()
	{
		// The definitions have to be written before the first instance() call, which creates the
		// sound system from them.
		file("sounds/soundeffects.xml", Effects());
		{
			// The inner block limits the tolerance to the loading: the same message logged later
			// in the test is not covered by it.
			TExpectLogErrors missing("No valid sound file found", TExpectLogErrors::kAnyNumber);
			SoundEffectSystem::instance();
		}
		// Plays pile up in the vector across the whole test, so each check clears it right before
		// the call it wants to hear.
		SoundEffectSystem::setPlayListener([this](str const& effect, int, float volume, float pan) {
			plays.push_back({effect.c_str(), volume, pan});
		});
	}
	// Ground tiles of the four kinds at x = 0, 100, 200, 300 (y = 0); none at 400.
	void grounds()
	{
		file("tiledefs.xml", R"(<tiledefs>
			<tiledef name="soft" cellname="ground" tilesoundtype="soft"/>
			<tiledef name="hard" cellname="ground" tilesoundtype="hard"/>
			<tiledef name="firm" cellname="ground" tilesoundtype="firm"/>
			<tiledef name="wood" cellname="ground" tilesoundtype="wood"/></tiledefs>)");
		char const* kinds[] = {"soft", "hard", "firm", "wood"};
		for (int i = 0; i < 4; ++i) {
			// The tile's x is what the footstep tests use to choose a ground: a body at x = 200
			// stands on the firm one.
			auto* t = new TileElement(TileElementDefs::instance()->get(kinds[i]));
			t->setPos(Vector2d(100 * i, 0));
			town->getElementEngine()->addElement(t, 2);
		}
	}

	// Declared before the window and the characters, so by member order as well it is destroyed
	// after both.
	std::unique_ptr<Level> town;
	std::unique_ptr<GameWindow> game;
	std::vector<std::unique_ptr<CharacterElement>> characters;
	std::vector<Play> plays;
};

TEST_F(CharacterBodyTest, TheEquipmentDecidesWhichNudeLayersAreWorn)
{
	file("itemtypes.xml", R"(<itemtypes><itemtype name="shirt" type="shirt"/>
		<itemtype name="pants" type="pants"/><itemtype name="boots" type="boots"/>
		<itemtype name="sword" type="weaponmelee"/></itemtypes>)");
	ItemTypes* items = ItemTypes::instance();
	ItemType* shirt = items->getItemTypeFromString("shirt");
	ItemType* pants = items->getItemTypeFromString("pants");
	ItemType* boots = items->getItemTypeFromString("boots");
	ItemType* sword = items->getItemTypeFromString("sword");
	// Null entries count as empty slots in the lists below, so a failed lookup would silently turn
	// a case into a different one; stop here instead.
	ASSERT_TRUE(shirt && pants && boots && sword);
	std::vector<std::string> const all = {"nm_torso", "nm_hand_left", "nm_hand_right", "nm_head",
		"nm_leg_left", "nm_leg_right", "nm_arm_left", "nm_arm_right", "hair_long"};
	// arms and legs say whether the bare arm and leg layers are still needed with these items on.
	struct Case {
		char const* what;
		std::vector<ItemType*> worn;
		bool arms, legs;
	};
	// A shirt alone replaces the bare arms, but the bare legs go only when pants and boots are
	// both worn. A null slot and a sword change nothing, and the order of the items does not
	// matter.
	Case const cases[] = {
		{"nothing", {}, true, true},
		{"a shirt", {shirt, nullptr}, false, true},
		{"pants alone", {pants}, true, true},
		{"boots alone", {boots, sword}, true, true},
		{"pants and boots", {pants, boots}, true, false},
		{"everything", {boots, shirt, pants}, false, false},
	};
	// Each layer name gets a definition, since layerNames() reads the names back through the
	// definitions. The torso art is used for all of them, as nothing is drawn here.
	std::string defs;
	for (std::string const& name : all)
		defs += bodytest::FullPieceDef(name, "torso");
	pieceDefs(defs);
	// One character goes through all the cases, so layers are taken off and put back between them:
	// the shirt removes the arms and the next case, pants alone, must bring them back.
	CharacterElement c(&window);
	c.setSkinColour(0.9f, 0.7f, 0.6f, 1);
	for (Case const& cs : cases) {
		SCOPED_TRACE(cs.what);
		std::vector<ItemType*> worn = cs.worn;
		bool arms = false, legs = false;
		c.getNudeLayerNeeds(worn, arms, legs);
		EXPECT_EQ(arms, cs.arms);
		EXPECT_EQ(legs, cs.legs);
		c.updateCharacterNudeLayer(worn);
		std::vector<std::string> want;
		// The expected set is the full list less the arms or legs that are covered. With
		// everything worn, five of the nine names remain: torso, both hands, head and hair.
		for (std::string const& name : all) {
			bool const arm = name.rfind("nm_arm", 0) == 0;
			bool const leg = name.rfind("nm_leg", 0) == 0;
			if ((!arm || cs.arms) && (!leg || cs.legs))
				want.push_back(name);
		}
		// Layers put back are appended; the set is what counts.
		std::vector<std::string> got = layerNames(&c);
		std::sort(got.begin(), got.end());
		std::sort(want.begin(), want.end());
		EXPECT_EQ(got, want);
	}
}

TEST_F(CharacterBodyTest, NudeLayersComeBackInTheSkinColourAndInStepWithTheBody)
{
	pieceDefs(bodytest::FullPieceDef("nm_torso", "torso") + bodytest::FullPieceDef("nm_arm_left", "arm")
		+ bodytest::FullPieceDef("nm_arm_right", "arm") + bodytest::FullPieceDef("hair_long", "head"));
	file("itemtypes.xml", R"(<itemtypes><itemtype name="shirt" type="shirt"/></itemtypes>)");
	ItemType* shirt = ItemTypes::instance()->getItemTypeFromString("shirt");
	CharacterElement c(&window);
	c.setSkinColour(0.9f, 0.7f, 0.6f, 1);
	std::vector<ItemType*> none;
	c.updateCharacterNudeLayer(none);
	c.playCharAnimType(94, true, 1.25);
	// These frames move the torso away from the start of its animation. An arm that was added
	// again and simply started at zero would then fail the time comparison below.
	run(&c, 4, 100);
	std::vector<ItemType*> dressed = {shirt};
	c.updateCharacterNudeLayer(dressed);
	EXPECT_FALSE(c.hasCharacterPiece("nm_arm_left"));
	EXPECT_FALSE(c.hasCharacterPiece("nm_arm_right"));
	// The skin changes while the arms are off, so the old and the new colour tell apart a layer
	// that stayed on from one that was created again.
	c.setSkinColour(0.2f, 0.2f, 0.2f, 1);
	c.updateCharacterNudeLayer(none);
	ASSERT_TRUE(c.hasCharacterPiece("nm_arm_left"));
	CharacterPiece* torso = nullptr;
	CharacterPiece* arm = nullptr;
	CharacterPiece* hair = nullptr;
	for (CharacterPiece* p : c.getCharacterPieces()) {
		str name = CharacterPieceDefs::instance()->getName(p->getCharacterPieceDef());
		if (name == str("nm_torso"))
			torso = p;
		else if (name == str("nm_arm_left"))
			arm = p;
		else if (name == str("hair_long"))
			hair = p;
	}
	ASSERT_TRUE(torso && arm && hair);
	float r, g, b, a;
	torso->getColour(r, g, b, a);
	EXPECT_FLOAT_EQ(r, 0.9f) << "a layer that stayed keeps the old skin";
	arm->getColour(r, g, b, a);
	EXPECT_FLOAT_EQ(r, 0.2f) << "a layer added again takes the new skin";
	hair->getColour(r, g, b, a);
	// The hair has neither skin colour: 0.6 and 0.4 differ from both 0.9, 0.7 and 0.2, 0.2, so it
	// is coloured separately from the skin.
	EXPECT_FLOAT_EQ(r, 0.6f);
	EXPECT_FLOAT_EQ(g, 0.4f);
	EXPECT_EQ(playing(arm), "arm_walk_left");
	EXPECT_TRUE(arm->getFlipX());
	EXPECT_DOUBLE_EQ(arm->getAnimation()->getTimePosition(), torso->getAnimation()->getTimePosition());
	// The hands have no definition here: their layers exist without one, and any name of no
	// definition finds them.
	EXPECT_TRUE(c.hasCharacterPiece("no_such_piece"));
	// Five layers have no definition here: two hands, the head and two legs. Five removals by
	// undefined names therefore clear them all, after which an unknown name no longer finds
	// anything.
	c.removeCharacterPiece("nm_hand_left");
	c.removeCharacterPiece("nm_hand_right");
	c.removeCharacterPiece("nm_head");
	c.removeCharacterPiece("nm_leg_left");
	c.removeCharacterPiece("nm_leg_right");
	EXPECT_FALSE(c.hasCharacterPiece("no_such_piece"));
}

TEST_F(CharacterBodyTest, TheBodyDrawsShadowReticleThenLayersByPriorityInTheirColours)
{
	CharacterElement* c = body(Vector2d(200, 300));
	// Added back to front, coloured apart.
	auto const& layers = c->getCharacterPieces();
	layers[0]->setColour(1, 0, 0, 1);   // torso, priority 10
	layers[1]->setColour(0, 1, 0, 1);   // head, 20
	layers[2]->setColour(0, 0, 1, 0.5f); // arm, 30
	c->playStandAnimation();
	// The two roles show up separately in the drawing: being highlighted doubles each layer, and
	// being the target adds the reticle icons.
	GameWindowTestAccess::aimAt(*game, c, c);
	recording->rec->Clear();
	c->draw(&window);
	auto q = quads();
	// The shadow, five reticle icons, then the three layers (each drawn twice for the
	// highlight).
	ASSERT_EQ(q.size(), 1u + 5u + 6u);
	EXPECT_NEAR(q[0].cx, 200, 0.5);
	EXPECT_NEAR(q[0].cy, 300, 0.5);
	EXPECT_NEAR(q[0].width, 40, 0.5) << "the shadow cell";
	// The shadow's opacity is 0.65, which is 165.75 of 255; the tolerance of 1 covers the rounding
	// to a byte.
	EXPECT_NEAR(q[0].alpha, 0.65 * 255, 1);
	for (int i = 1; i <= 5; ++i)
		EXPECT_NEAR(q[size_t(i)].width, 8, 0.5) << "reticle icon " << i;
	struct Want {
		int red, green, blue;
		double width;
	};
	Want const wants[] = {{255, 0, 0, 20}, {0, 255, 0, 16}, {0, 0, 255, 8}};
	for (int i = 0; i < 3; ++i) {
		SCOPED_TRACE(i);
		// The layers come in pairs because of the highlight, after one shadow and five icons, so
		// the first quad of each pair is at index 6, 8 and 10.
		spritetest::Quad const& layer = q[size_t(6 + 2 * i)];
		EXPECT_EQ(layer.colour.Red(), wants[i].red);
		EXPECT_EQ(layer.colour.Green(), wants[i].green);
		EXPECT_EQ(layer.colour.Blue(), wants[i].blue);
		EXPECT_NEAR(layer.width, wants[i].width, 0.5);
		EXPECT_NEAR(layer.cx, 200, 0.5);
		EXPECT_NEAR(layer.cy, 270, 0.5) << "30 above the feet";
	}
	EXPECT_NEAR(q[10].alpha, 128, 1);

	// The priorities of a frame can change the order: 30, then 40 for the "turning" arm
	// against the head's 20 - sorted during the draw, only when broken.
	GameWindowTestAccess::aimAt(*game, nullptr, nullptr);
	// A definition with just one animation, whose frames carry priority 40, lets the arm change
	// its place in the order without touching the other layers.
	CharacterPieceDef turning;
	turning.setAnimationDef(88, anim("turning"));
	layers[2]->setCharacterPieceDef(&turning);
	layers[2]->play(88, false, 1.0);
	// The reference is to the character's own list, so this swap puts the arm between torso and
	// head in what draw() goes through.
	std::swap(const_cast<std::vector<CharacterPiece*>&>(layers)[1],
		const_cast<std::vector<CharacterPiece*>&>(layers)[2]);
	// 10, 40, 20: broken.
	recording->rec->Clear();
	c->draw(&window);
	q = quads();
	// With neither highlight nor target there is one shadow and one quad for each of the three
	// layers.
	ASSERT_EQ(q.size(), 4u);
	EXPECT_NEAR(q[0].alpha, 0.65 * 255, 1) << "the shadow";
	EXPECT_EQ(q[1].colour.Green(), 0);
	EXPECT_EQ(q[2].colour.Green(), 255) << "the head before the arm";
	EXPECT_EQ(q[3].colour.Blue(), 255);
	// The draw sorts the character's list itself and not a copy, so the same reference now shows
	// the head ahead of the arm.
	EXPECT_EQ(layers[1]->getPriority(), 20);
	EXPECT_EQ(layers[2]->getPriority(), 40);
}

TEST_F(CharacterBodyTest, ADeadBodyCastsABlackCopyAndNoRoundShadow)
{
	CharacterElement* c = body(Vector2d(200, 300));
	c->getCharacterPieces()[0]->setColour(1, 0.5f, 0.5f, 0.8f);
	c->setDead();
	// The death travels through the message queue, so the queue is processed before the body is
	// asked whether it is dead.
	StateMessages::instance()->processMessages();
	ASSERT_TRUE(c->isDead());
	EXPECT_EQ(c->getAnimMode(), 4);
	recording->rec->Clear();
	c->draw(&window);
	auto q = quads();
	ASSERT_EQ(q.size(), 6u) << "three black copies, three layers";
	// The state's opacity multiplies into the drawn alpha, so it is read from the state and not
	// assumed to be 1.
	double const o = c->getActiveState()->getCharOpacity();
	// Quad i is the black copy of layer i + 3, drawn first and shifted 2 to the right and 2 down.
	for (int i = 0; i < 3; ++i) {
		SCOPED_TRACE(i);
		EXPECT_EQ(q[size_t(i)].colour.Red(), 0);
		EXPECT_NEAR(q[size_t(i)].cx - q[size_t(i + 3)].cx, 2, 1e-6);
		EXPECT_NEAR(q[size_t(i)].cy - q[size_t(i + 3)].cy, 2, 1e-6);
	}
	// The copy has 0.3 of the layer's own opacity: with the torso at 0.8 and a state opacity of 1
	// that would be 61.2 of 255.
	EXPECT_NEAR(q[0].alpha, 0.3 * 0.8 * o * 255, 1);
	EXPECT_EQ(q[3].colour.Red(), 255);
	EXPECT_DOUBLE_EQ(c->getDrawPointY(), 250);
}

TEST_F(CharacterBodyTest, StandingAndWalkingPlayTheFacingsAnimationMirroredToTheRight)
{
	CharacterElement* c = body();
	struct Case {
		int facing;
		char const* stand;
		double walkAngle;
		char const* walk;
		bool flipped;
	};
	// Facings run clockwise on screen from 0 (right), in sectors of 45 degrees around 360 - 45 x
	// facing: facing 3 is 225, left and down. Only left-hand art is named, so facings 0, 1 and 7
	// play it flipped. At 22.5 the walk still faces 0, and 67.5 still gives 7.
	Case const cases[] = {
		{0, "torso_stand_left", 0, "torso_walk_left", true},
		{1, "torso_stand_left_down", 315, "torso_walk_left_down", true},
		{2, "torso_stand_down", 270, "torso_walk_down", false},
		{3, "torso_stand_left_down", 225, "torso_walk_left_down", false},
		{4, "torso_stand_left", 180, "torso_walk_left", false},
		{5, "torso_stand_left_up", 135, "torso_walk_left_up", false},
		{6, "torso_stand_up", 90, "torso_walk_up", false},
		{7, "torso_stand_left_up", 45, "torso_walk_left_up", true},
		// Sector edges belong to the sector below them.
		{0, "torso_stand_left", 22.5, "torso_walk_left", true},
		{7, "torso_stand_left_up", 67.5, "torso_walk_left_up", true},
		{0, "torso_stand_left", 337.6, "torso_walk_left", true},
	};
	CharacterPiece* torso = c->getCharacterPieces()[0];
	hold(c);
	for (Case const& cs : cases) {
		SCOPED_TRACE(cs.walkAngle);
		c->setFacingDirection(cs.facing);
		c->playStandAnimation();
		EXPECT_EQ(playing(torso), cs.stand);
		EXPECT_EQ(torso->getFlipX(), cs.flipped);
		// A walk is held back shortly after a stand begins, and a new direction shortly after the
		// last one; 0.2 s is past both waits.
		live(c, 0.2);
		Vector2d dir(0, 0);
		dir.setPolar(1, cs.walkAngle);
		c->playWalkAnimation(dir);
		EXPECT_EQ(c->getFacingDirection(), cs.facing);
		EXPECT_EQ(playing(torso), cs.walk);
		EXPECT_EQ(torso->getFlipX(), cs.flipped);
		EXPECT_DOUBLE_EQ(torso->getAnimation()->getSpeedMult(), c->getWalkAnimSpeed());
		// Each layer has its own art for the same type: replacing the five letters of "torso"
		// turns torso_walk_left into arm_walk_left.
		EXPECT_EQ(playing(c->getCharacterPieces()[2]), std::string(cs.walk).replace(0, 5, "arm"));
	}
	// 9 lies outside the facings 0 to 7, so the request finds no animation and the walk of the
	// last case goes on.
	c->setFacingDirection(9);
	c->playStandAnimation();
	EXPECT_EQ(playing(torso), "torso_walk_left") << "no facing plays nothing new";
}

TEST_F(CharacterBodyTest, AWalkWaitsForTheStandAndChoosesItsDirectionAtMostEveryFifteenthSecond)
{
	CharacterElement* c = body();
	CharacterPiece* torso = c->getCharacterPieces()[0];
	hold(c);
	c->playStandAnimation();
	live(c, 0.06);
	c->playWalkAnimation(Vector2d(0, 1));
	// The mode switches at once although the layers still play the stand, so the mode alone does
	// not tell what is on screen.
	EXPECT_EQ(c->getAnimMode(), 1);
	EXPECT_EQ(playing(torso), "torso_stand_down") << "0.06 s after the switch";
	live(c, 0.06);
	c->playWalkAnimation(Vector2d(0, 1));
	EXPECT_EQ(playing(torso), "torso_walk_down") << "0.12 s after the switch";
	EXPECT_EQ(c->getFacingDirection(), 2);

	// Turning every frame for 0.32 s changes the facing twice, 0.16 s apart.
	std::vector<int> changedAt;
	int facing = c->getFacingDirection();
	for (int i = 0; i < 16; ++i) {
		live(c, 0.02);
		// None of these directions is the current one, down, and choices 8 frames apart pick
		// different entries since 8 is no multiple of 3. Each accepted choice therefore shows as a
		// change of facing. With 0.02 s frames, 7 frames (0.14 s) are still too few and 8 (0.16 s)
		// are enough.
		Vector2d const turns[3] = {Vector2d(1, 0), Vector2d(-1, 0), Vector2d(0, -1)};
		c->playWalkAnimation(turns[i % 3]);
		if (c->getFacingDirection() != facing)
			changedAt.push_back(i);
		facing = c->getFacingDirection();
	}
	ASSERT_EQ(changedAt.size(), 2u);
	EXPECT_EQ(changedAt[1] - changedAt[0], 8);

	// Mounting is taken up at the next request.
	HorseElement horse(game.get());
	horse.setPos(c->getPos());
	c->setDrivingVehicle(&horse);
	// No frame passes between the last turn and this request, so the change to the riding
	// animation does not wait for the direction interval.
	c->playWalkAnimation(Vector2d(-1, 0));
	EXPECT_EQ(playing(torso), "torso_horse_rider_trot_left");
	c->setDrivingVehicle(nullptr);

	// Sitting, facing up, keeps the body's animation.
	OvGUI::Animation* before = torso->getAnimation();
	c->playSitAnimation(2);
	EXPECT_EQ(c->getAnimMode(), 3);
	EXPECT_EQ(torso->getAnimation(), before);
	c->playSitAnimation(0);
	EXPECT_EQ(playing(torso), "torso_sit_left");
	EXPECT_TRUE(torso->getFlipX());
	EXPECT_FALSE(c->getWasWalking());
}

TEST_F(CharacterBodyTest, DyingAimingAndGuardingFollowTheFacing)
{
	CharacterElement* c = body();
	CharacterPiece* torso = c->getCharacterPieces()[0];
	struct Case {
		int facing;
		char const* dying;
		bool dyingFlip;
	};
	// The facings without a random choice.
	Case const cases[] = {
		{1, "torso_die_left_down", true},
		{3, "torso_die_left_down", false},
		{5, "torso_die_left_up", false},
		{7, "torso_die_left_up", true},
	};
	for (Case const& cs : cases) {
		c->setFacingDirection(cs.facing);
		c->playDieAnimation();
		EXPECT_EQ(playing(torso), cs.dying) << cs.facing;
		EXPECT_EQ(torso->getFlipX(), cs.dyingFlip) << cs.facing;
	}
	// Straight down has no dying art of its own and borrows the left-down one. The name must hold
	// in each of ten tries; the flip is left unchecked here.
	c->setFacingDirection(2);
	for (int i = 0; i < 10; ++i) {
		c->playDieAnimation();
		EXPECT_EQ(playing(torso), "torso_die_left_down");
	}
	c->setFacingDirection(7);
	c->playAimRifleAnimation();
	EXPECT_EQ(c->getAnimMode(), 7);
	EXPECT_EQ(playing(torso), "torso_fight_aim_rifle_left_up");
	EXPECT_TRUE(torso->getFlipX());
	c->setFacingDirection(2);
	c->playAimPistolAnimation();
	EXPECT_EQ(playing(torso), "torso_fight_aim_pistol_down");
	c->setFacingDirection(4);
	c->playEnGardeAnimation();
	EXPECT_EQ(c->getAnimMode(), 5);
	EXPECT_EQ(playing(torso), "torso_fight_en_garde_left");
	EXPECT_FALSE(torso->getFlipX());
	EXPECT_EQ(c->getCurrentAnimType(), 13);

	// A layer without an animation for the type, added while the type plays, matches
	// nothing; one added before any type plays stays still.
	CharacterElement fresh(&window);
	CharacterPiece* p = fresh.addCharacterPiece("torso", 1, 1, 1, 1);
	fresh.matchCurrentAnimation(p);
	// Nothing has been played on this character yet, so there is no type to match and the layer
	// stays invisible until ensureVisibleCharacterPieces() starts a stand.
	EXPECT_FALSE(p->isAnimationVisible());
	fresh.ensureVisibleCharacterPieces();
	EXPECT_EQ(playing(p), "torso_stand_down");
}

TEST_F(CharacterBodyTest, FootstepsSoundByGroundShoesAndRidingAtTheCamerasDistance)
{
	grounds();
	listen();
	HorseElement horse(game.get());
	struct Case {
		double x;
		bool shoes, riding;
		char const* effect;
		float factor;
	};
	// Shod feet sound by the ground, bare feet give the same quiet step on all four, and on
	// horseback the shoes make no difference. At 400 there is no tile, so a null effect stands for
	// silence.
	Case const cases[] = {
		{0, true, false, "footstep_soft", 0.1f},
		{100, true, false, "footstep_hard", 0.45f},
		{200, true, false, "footstep_firm", 0.25f},
		{300, true, false, "footstep_wood", 0.4f},
		{0, false, false, "footstep_firm", 0.15f},
		{100, false, false, "footstep_firm", 0.15f},
		{200, false, false, "footstep_firm", 0.15f},
		{300, false, false, "footstep_firm", 0.15f},
		{0, true, true, "horsestep_soft", 0.36f},
		{100, false, true, "horsestep_hard", 0.64f},
		{200, true, true, "horsestep_hard", 0.25f},
		{300, true, true, "horsestep_hard", 0.5f},
		{400, true, false, nullptr, 0},
	};
	for (Case const& cs : cases) {
		SCOPED_TRACE(std::to_string(cs.x) + (cs.riding ? " riding" : cs.shoes ? " shod" : " barefoot"));
		CharacterElement* c = body(Vector2d(cs.x, 0));
		c->setHasShoes(cs.shoes);
		// With the camera on the body the volume is the bare factor of the case and the pan is 0,
		// so distance plays no part here.
		game->getCamera()->setCameraTo(cs.x, 0);
		// playStepSound(0.2) needs 0.2 s since the last step; 0.3 s leaves a margin.
		live(c, 0.3);
		if (cs.riding) {
			horse.setPos(Vector2d(cs.x, 0));
			c->setDrivingVehicle(&horse);
		}
		// The updates before this may have sounded steps of their own; only the next call counts.
		plays.clear();
		c->playStepSound(0.2);
		if (cs.effect) {
			ASSERT_EQ(plays.size(), 1u);
			EXPECT_EQ(plays[0].effect, cs.effect);
			EXPECT_NEAR(plays[0].volume, cs.factor, 1e-5);
			EXPECT_EQ(plays[0].pan, 0);
			EXPECT_EQ(c->getStepSoundTime(), 0);
		} else {
			EXPECT_TRUE(plays.empty());
		}
		// The horse is shared by the cases and is a local of this test, while the bodies live
		// until TearDown, so no body may keep a pointer to it.
		c->setDrivingVehicle(nullptr);
	}

	// Half the factor 325 away; nothing from 600; nothing in a level not shown.
	CharacterElement* far = body(Vector2d(100, 0));
	struct Distance {
		double camera;
		float volume;
	};
	for (Distance d : {Distance{100 + 325, 0.45f * 0.5f}, Distance{100 + 600, 0}}) {
		game->getCamera()->setCameraTo(d.camera, 0);
		// The step sounded in the pass before set the step time back to 0, so the wait has to be
		// run through again; otherwise silence would prove nothing about distance.
		live(far, 0.3);
		plays.clear();
		far->playStepSound(0.2);
		if (d.volume > 0) {
			ASSERT_EQ(plays.size(), 1u);
			EXPECT_NEAR(plays[0].volume, d.volume, 1e-5);
		} else {
			EXPECT_TRUE(plays.empty());
		}
	}
	auto elsewhere = level();
	// The camera returns to the body's position, so that only the level can be the reason for the
	// silence.
	game->getCamera()->setCameraTo(100, 0);
	far->setLevel(elsewhere.get(), Vector2d(100, 0));
	live(far, 0.3);
	plays.clear();
	far->playStepSound(0.2);
	EXPECT_TRUE(plays.empty());
	// The other level is a local and is destroyed at the end of the test, before the body, so the
	// body has to leave it first.
	far->setLevel(town.get(), Vector2d(100, 0));
}

TEST_F(CharacterBodyTest, StepsFollowTheFootfallsTurnsStopsAndTheWalkSpeed)
{
	grounds();
	listen();
	CharacterElement* c = body(Vector2d(100, 0));
	hold(c);
	game->getCamera()->setCameraTo(100, 0);
	// A faster walk allows closer steps: 0.2 / 1.25 = 0.16 s.
	c->setWalkSpeed(60 + 96 * 0.25);
	// Speed 60 walks at rate 1 and each 96 above it adds 1: 84 gives 1 + 24 / 96 = 1.25.
	ASSERT_DOUBLE_EQ(c->getWalkAnimSpeed(), 1.25);
	live(c, 0.3);
	c->playStepSound(0.2);
	ASSERT_EQ(plays.size(), 1u);
	live(c, 0.14);
	c->playStepSound(0.2);
	EXPECT_EQ(plays.size(), 1u) << "0.14 s";
	live(c, 0.04);
	c->playStepSound(0.2);
	EXPECT_EQ(plays.size(), 2u) << "0.18 s";

	// Footfalls at 0.126 and 0.626 of the walk's second (speed 1 here).
	c->setWalkSpeed(60);
	c->playStandAnimation();
	live(c, 0.3);
	plays.clear();
	c->playWalkAnimation(Vector2d(0, 1));
	// The animation object is remembered because repeated walk requests must let it run on;
	// starting it again each frame would never reach a footfall.
	OvGUI::Animation* walk = c->getCharacterPieces()[0]->getAnimation();
	ASSERT_EQ(playing(c->getCharacterPieces()[0]), "torso_walk_down");
	// 36 frames are 0.72 s: past the second footfall at 0.626, but short of the one-second end, so
	// the time position does not wrap.
	for (int i = 0; i < 36; ++i) {
		live(c, 0.02);
		c->playWalkAnimation(Vector2d(0, 1));
		ASSERT_EQ(c->getCharacterPieces()[0]->getAnimation(), walk) << "runs on";
		double const t = walk->getTimePosition();
		size_t const want = t >= 0.626 ? 2 : t >= 0.126 ? 1 : 0;
		EXPECT_EQ(plays.size(), want) << t;
	}

	// A turn, and one last step when stopping, but none while standing on.
	live(c, 0.4);
	plays.clear();
	c->playWalkAnimation(Vector2d(1, 0));
	EXPECT_EQ(plays.size(), 1u) << "the turn";
	// Runs past the 0.2 s spacing after the turn's step, so that the stop is not silenced by it.
	live(c, 0.25);
	plays.clear();
	c->playStandAnimation();
	EXPECT_EQ(plays.size(), 1u) << "the stop";
	live(c, 0.25);
	plays.clear();
	c->playStandAnimation();
	EXPECT_TRUE(plays.empty()) << "standing on";
}

TEST_F(CharacterBodyTest, BurstsGoIntoTheEnginesAtTheBody)
{
	CharacterElement* c = body(Vector2d(100, 200));
	ParticleEngine* engine = game->getParticleEngine();
	c->hitParticles(false);
	// This refers to the engine's live list, so later bursts appear in it too; that is why sizes
	// are noted before each further burst.
	auto const& hit = engine->getActive();
	// One puff and three or four sparks.
	ASSERT_GE(hit.size(), 4u);
	ASSERT_LE(hit.size(), 5u);
	EXPECT_EQ(hit[0]->pos.y, 155) << "the puff 45 above the feet";
	EXPECT_FLOAT_EQ(hit[0]->lifetime, 0.7f);
	for (size_t i = 1; i < hit.size(); ++i) {
		SCOPED_TRACE(i);
		double const speed = hit[i]->vel.getR();
		EXPECT_GE(speed, 60);
		EXPECT_LE(speed, 70);
		double const out = OvGUI::distanceBetweenPoints(hit[i]->pos, Vector2d(100, 155));
		EXPECT_NEAR(out, 0.6 * hit[i]->size, 1e-4) << "sparks leave the puff's edge";
	}

	// A rider's shot bleeds 30 higher than a blow.
	HorseElement horse(game.get());
	horse.setPos(Vector2d(100, 200));
	c->setDrivingVehicle(&horse);
	// The count before the burst is also the index of its first particle, the puff. Its height of
	// 125 is the usual 155 less the 30 for a rider.
	size_t const before = hit.size();
	c->hitParticles(true);
	EXPECT_EQ(hit[before]->pos.y, 125);
	c->hitParticles(false);
	c->setDrivingVehicle(nullptr);

	// Sweat flies at about 10, -10, -30 degrees to the right and 170, 190, 210 to the left.
	size_t const sweatStart = engine->getActive().size();
	c->sweatParticles();
	auto const& all = engine->getActive();
	ASSERT_EQ(all.size(), sweatStart + 6);
	double const want[6] = {10, -10, -30, 170, 190, 210};
	for (int k = 0; k < 6; ++k) {
		Particle* drop = all[sweatStart + size_t(k)];
		double angle = drop->vel.getTheta();
		// remainder() folds the difference into -180 to 180, so a drop flying at 350 degrees
		// matches the wanted -10 and not a value 360 away.
		double diff = std::remainder(angle - want[k], 360.0);
		EXPECT_LE(std::fabs(diff), 2.5) << k;
		// Each drop starts on a circle of radius 8 around a point 57 above the feet.
		EXPECT_NEAR(OvGUI::distanceBetweenPoints(drop->pos, Vector2d(100, 143)), 8, 1e-6);
	}

	// The heart floats up from the mouth, above the interface.
	c->heartParticles();
	auto const& top = game->getParticleEngineOnTop()->getActive();
	ASSERT_EQ(top.size(), 1u);
	EXPECT_EQ(top[0]->pos.x, 101);
	EXPECT_EQ(top[0]->pos.y, 200 - 54 - 13);
	EXPECT_NEAR(top[0]->vel.getTheta(), 90, 3.0001);

	// Not in the shown level: nothing.
	auto elsewhere = level();
	c->setLevel(elsewhere.get(), Vector2d(100, 200));
	size_t const count = engine->getActive().size();
	c->hitParticles(false);
	c->sweatParticles();
	c->heartParticles();
	EXPECT_EQ(engine->getActive().size(), count);
	EXPECT_EQ(top.size(), 1u);
	// As the other level ends with this test, the body goes back to the one that outlives it.
	c->setLevel(town.get(), Vector2d(100, 200));
}

TEST_F(CharacterBodyTest, ScreenTestsFixedPointsAndTheHealthBar)
{
	CharacterElement* c = body(Vector2d(100, 200));
	double x1, y1, x2, y2;
	// For a body at (100, 200) the rectangle reaches 10 to either side and from 63 to 20 above the
	// feet.
	c->getNoBubbleRect(x1, y1, x2, y2);
	EXPECT_EQ(x1, 90);
	EXPECT_EQ(y1, 137);
	EXPECT_EQ(x2, 110);
	EXPECT_EQ(y2, 180);
	EXPECT_EQ(c->getMouthPos().y, 146);
	EXPECT_EQ(c->getMarkerArrowPos().y, 136);

	// The extent's left edge (x - 62) exactly on the view's left edge.
	game->setSpriteLeft(38);
	game->setSpriteRight(838);
	game->setSpriteTop(0);
	game->setSpriteBottom(600);
	EXPECT_TRUE(c->isOnScreen());
	// Touching the edge is not enough: the extent starts at 100 - 62 = 38, the same as the view,
	// and counts as wholly visible only once the view starts at 37.
	EXPECT_FALSE(c->isAllOnScreen());
	game->setSpriteLeft(37);
	EXPECT_TRUE(c->isAllOnScreen());
	game->setSpriteLeft(163);
	EXPECT_FALSE(c->isOnScreen());

	CharacterElement* enemy = body(Vector2d(700, 200));
	c->addEnemyCharacter(enemy);
	EXPECT_TRUE(c->healthBarNeedsToBeShown()) << "600 away";
	// The limit of 600 is inclusive: the bar shows at exactly 600 and is gone half a unit further.
	enemy->setPos(Vector2d(700.5, 200));
	EXPECT_FALSE(c->healthBarNeedsToBeShown()) << "600.5 away";
	// Both bodies are destroyed one after the other in TearDown, so the link between them is
	// removed while both still exist.
	c->clearEnemyCharacters();
}

} // namespace
