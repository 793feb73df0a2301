// Entities: what they take from their definition, their missing size (radius 0) and what it
// means for collisions, saturating extents, the collision response against tiles and between
// entities (impulses by mass, bounce and friction), movement on the fake clock, the level
// record and drawing.
#include "entities_testutil.h"

#include "game/levels/entity.h"
#include "game/levels/intersectedelements.h"
#include "game/levels/tileelement.h"
#include "toolkit/pictures/animation.h"
#include "toolkit/geometry/convexpolygons.h"
#include "toolkit/pictures/sprite.h"
#include "toolkit/files/xmlelement.h"
#include "xml/xmlnode.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <list>
#include <memory>
#include <vector>

namespace {

using entitytest::EntitiesTest;
using OvGUI::Vector2d;

// A 10 x 10 square around the entity's position.
char const kSquare[] =
	R"(<convexpolygons><aarect posx="0" posy="0" x1="-5" y1="-5" x2="5" y2="5"/></convexpolygons>)";

std::string EntityDefXml(std::string const& name, std::string const& attributes,
                         std::string const& outline = kSquare)
{
	return "<entitydef name=\"" + name + "\" " + attributes + ">" + outline + "</entitydef>";
}

void ExpectNear(Vector2d got, Vector2d want, char const* what)
{
	EXPECT_NEAR(got.x, want.x, 1e-9) << what;
	EXPECT_NEAR(got.y, want.y, 1e-9) << what;
}

TEST_F(EntitiesTest, TakesPictureOutlineAndConstantsFromItsDefinition)
{
	enum Picture { kNone, kCell, kAnimation };
	struct Case {
		char const* name;
		std::string attributes, outline;
		Picture picture;
		int intersectionType;
		double drawPointY; // below the position
	};
	Case const cases[] = {
		{"cell", R"(imagemap="props" imagemapcell="1" r="1" g="0" b="1" a="0.5")", kSquare, kCell,
		 2, 5},
		{"image map wins", R"(imagemap="props" imagemapcell="0" animationdef="spin")", kSquare,
		 kCell, 2, 5},
		{"animation", R"(animationdef="spin")", kSquare, kAnimation, 2, 5},
		{"unknown pictures", R"(imagemap="nope" animationdef="nope")", kSquare, kNone, 2, 5},
		{"static", R"(staticentity="true")", R"(<convexpolygons><circle posy="7" radius="3"/>)"
		 "</convexpolygons>", kNone, 1, 10},
		{"no outline: never collides", R"(staticentity="true")", "", kNone, 0, 0},
	};
	std::string xml;
	for (Case const& c : cases)
		xml += EntityDefXml(c.name, c.attributes, c.outline);
	EntityDefs* defs = loadDefs(xml);
	for (Case const& c : cases) {
		SCOPED_TRACE(c.name);
		EntityDef* def = defs->getEntityDef(c.name);
		ASSERT_NE(def, nullptr);
		Entity e(def, window.get());
		e.setPos(Vector2d(100, 200));
		EXPECT_EQ(e.getEntityDef(), def);
		EXPECT_EQ(e.getElementType(), kElementEntity);
		EXPECT_EQ(e.getIntersectionType(), c.intersectionType);
		EXPECT_NEAR(e.getDrawPointY(), 200 + c.drawPointY, 1e-9);
		ExpectNear(e.getVel(), Vector2d(0, 0), "at rest");
		EXPECT_EQ(e.getAngle(), 0.0);
		EXPECT_FALSE(e.getDeleteMe());
		EXPECT_FALSE(e.isDrawnElsewhere());
		OvGUI::Sprite* sprite = e.getSprite();
		EXPECT_EQ(sprite != nullptr, c.picture != kNone);
		if (sprite && c.picture == kCell) {
			EXPECT_EQ(sprite->getImageMap(), def->getImageMap());
			EXPECT_EQ(sprite->getCell(), def->getCell());
			EXPECT_EQ(sprite->getAnimation(), nullptr);
		}
		if (sprite && c.picture == kAnimation) {
			ASSERT_NE(sprite->getAnimation(), nullptr);
		}
		if (sprite) {
			float r, g, b, a;
			sprite->getBlitColour(r, g, b, a);
			EXPECT_EQ(r, float(def->getR()));
			EXPECT_EQ(g, float(def->getG()));
			EXPECT_EQ(b, float(def->getB()));
			EXPECT_EQ(a, float(def->getA()));
		}
		// Each entity places an outline of its own.
		ASSERT_NE(e.getIntersectionPolys(), nullptr);
		EXPECT_NE(e.getIntersectionPolys(), def->getIntersectionPolys());
		EXPECT_EQ(e.getIntersectionPolys()->size(), def->getIntersectionPolys()->size());
	}
}

// An entity has no size of its own: only its outline. The bounding-circle test of the element
// base therefore lets it meet another entity only at the very same position, and a tile only
// within the tile's own radius, however far its outline reaches.
TEST_F(EntitiesTest, RadiusIsZeroSoOnlyTheOtherRadiusReaches)
{
	EntityDefs* defs = loadDefs(EntityDefXml("small", "") +
		EntityDefXml("long", "", R"(<convexpolygons><aarect posx="0" posy="0" x1="-25" y1="-5" x2="5")"
		                R"( y2="5"/></convexpolygons>)"));
	loadTileDefs(R"(<tiledef name="block" cellname="crate"><convexpolygons>)"
	             R"(<convexpoly circleradius="30"><point x="-20" y="-20"/><point x="20" y="-20"/>)"
	             R"(<point x="20" y="20"/><point x="-20" y="20"/></convexpoly>)"
	             R"(</convexpolygons></tiledef>)");
	TileElement tile(TileElementDefs::instance()->get("block"));
	ASSERT_NEAR(tile.getRadius(), std::sqrt(800.0), 1e-9);

	Entity e(defs->getEntityDef("small"), window.get());
	EXPECT_EQ(e.getWidth(), 0.0);
	EXPECT_EQ(e.getHeight(), 0.0);
	EXPECT_EQ(e.getBiggerDim(), 0.0);
	EXPECT_EQ(e.getDiameter(), 0.0);
	EXPECT_EQ(e.getRadius(), 0.0);

	struct Case {
		char const* what;
		char const* def;
		Vector2d pos, otherPos; // the other is an entity "small", or the tile when tile is set
		bool tile;
		bool meet;
	};
	Case const cases[] = {
		{"two entities, outlines overlapping, 1 apart", "small", {0, 0}, {1, 0}, false, false},
		{"two entities at one position", "small", {7, 3}, {7, 3}, false, true},
		{"tile, within its radius", "small", {22, 0}, {0, 0}, true, true},
		{"tile, outline reaching in from beyond its radius", "long", {40, 0}, {0, 0}, true, false},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		Entity a(defs->getEntityDef(c.def), window.get());
		Entity b(defs->getEntityDef("small"), window.get());
		a.setPos(c.pos);
		Element* other = &b;
		if (c.tile)
			other = &tile;
		other->setPos(c.otherPos);
		// Offered either way round, the entity decides and comes first.
		for (Element* receiver : {static_cast<Element*>(&a), other}) {
			std::list<IntersectedElements*> out;
			receiver->intersectAndAddToList(receiver == &a ? other : &a, out);
			ASSERT_EQ(out.size(), c.meet ? 1u : 0u);
			if (c.meet) {
				// A tile hands the pair to the entity; between entities the receiver tests.
				EXPECT_EQ(out.front()->first, c.tile ? &a : receiver);
				if (c.tile)
					ExpectNear(out.front()->push, Vector2d(3, 0), "out of the tile");
			}
			for (IntersectedElements* r : out)
				delete r;
		}
	}
}

TEST_F(EntitiesTest, ExtentsTruncateTowardZeroAndSaturate)
{
	EntityDefs* defs = loadDefs(EntityDefXml("small", ""));
	Entity e(defs->getEntityDef("small"), window.get());
	double const nan = std::numeric_limits<double>::quiet_NaN();
	struct Case {
		Vector2d pos;
		int x, y;
	};
	Case const cases[] = {
		{{3.7, -3.7}, 3, -3},
		{{-0.5, 0.5}, 0, 0},
		{{32767.9, -32767.9}, 32767, -32767},
		// A position read from a damaged level file.
		{{1e12, -1e12}, INT_MAX, INT_MIN},
		{{-1e300, 1e300}, INT_MIN, INT_MAX},
		{{nan, nan}, 0, 0},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(testing::Message() << c.pos.x << ", " << c.pos.y);
		e.setPos(c.pos);
		EXPECT_EQ(e.getExtentX1(), c.x);
		EXPECT_EQ(e.getExtentX2(), c.x);
		EXPECT_EQ(e.getExtentY1(), c.y);
		EXPECT_EQ(e.getExtentY2(), c.y);
	}
}

TEST_F(EntitiesTest, TileTakesBackTheApproachingSpeedTimesTheBounce)
{
	loadTileDefs(R"(<tiledef name="block" cellname="crate"/>)");
	TileElement tile(TileElementDefs::instance()->get("block"));
	struct Case {
		char const* what;
		double bounce, friction;
		Vector2d vel, push;
		Vector2d wantVel;
	};
	Case const cases[] = {
		{"straight in", 0.5, 0, {-100, 0}, {4, 0}, {50, 0}},
		{"slanting, full friction", 0.5, 1, {-100, 30}, {4, 0}, {50, 0}},
		{"slanting, no friction", 0.5, 0, {-100, 30}, {4, 0}, {50, 30}},
		{"already leaving: the speed along the push is not kept", 0.5, 0, {20, 0}, {4, 0},
		 {0, 0}},
		{"no bounce: stops against it", 0, 0.25, {0, 80}, {0, -2}, {0, 0}},
		{"push upwards, sliding along", 1, 0.5, {10, 40}, {0, -2}, {5, -40}},
	};
	std::string xml;
	int n = 0;
	for (Case const& c : cases)
		xml += EntityDefXml("d" + std::to_string(n++), "reactionbounce=\"" + std::to_string(c.bounce) +
		                                          "\" reactionfriction=\"" +
		                                          std::to_string(c.friction) + "\"");
	EntityDefs* defs = loadDefs(xml);
	n = 0;
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		Entity e(defs->getEntityDef(("d" + std::to_string(n++)).c_str()), window.get());
		e.setPos(Vector2d(100, 100));
		e.setVel(c.vel);
		e.doReaction(&tile, c.push);
		ExpectNear(e.getPos(), Vector2d(100, 100) + c.push, "takes the whole push");
		ExpectNear(e.getVel(), c.wantVel, "velocity");
	}
}

// Two entities share a push by their mass multipliers: the heavier moves less and changes its
// velocity less. The record names the first entity with its own push.
TEST_F(EntitiesTest, EntitiesSharePushAndImpulseByMass)
{
	struct Case {
		char const* what;
		double m1, m2, bounce;
		Vector2d v1, v2;
		Vector2d move1, move2, want1, want2;
	};
	Case const cases[] = {
		{"equal, at rest", 0.5, 0.5, 0, {0, 0}, {0, 0}, {5, 0}, {-5, 0}, {0, 0}, {0, 0}},
		{"3 against 1: a quarter and three quarters", 3, 1, 0, {0, 0}, {0, 0}, {2.5, 0},
		 {-7.5, 0}, {0, 0}, {0, 0}},
		// Full bounce keeps the momentum: 3 x -10 + 1 x 10 = 3 x 0 + 1 x -20.
		{"3 against 1, meeting head on", 3, 1, 1, {-10, 0}, {10, 0}, {2.5, 0}, {-7.5, 0},
		 {0, 0}, {-20, 0}},
		{"weightless against weighted: the weightless takes it all", 0, 2, 0, {-8, 0}, {0, 0},
		 {10, 0}, {0, 0}, {0, 0}, {0, 0}},
		// Weights that sum to nothing share evenly instead of giving a ratio of no number.
		{"both weightless", 0, 0, 0, {-8, 0}, {0, 0}, {5, 0}, {-5, 0}, {-4, 0}, {-4, 0}},
		{"weights cancelling out", 1, -1, 0, {0, 0}, {0, 0}, {5, 0}, {-5, 0}, {0, 0}, {0, 0}},
	};
	std::string xml;
	int n = 0;
	for (Case const& c : cases) {
		std::string const b = " reactionbounce=\"" + std::to_string(c.bounce) + "\"";
		xml += EntityDefXml("a" + std::to_string(n), "reactionmassmultiplier=\"" + std::to_string(c.m1) + "\"" + b);
		xml += EntityDefXml("b" + std::to_string(n), "reactionmassmultiplier=\"" + std::to_string(c.m2) + "\"" + b);
		++n;
	}
	EntityDefs* defs = loadDefs(xml);
	n = 0;
	Vector2d const push(10, 0);
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		Entity a(defs->getEntityDef(("a" + std::to_string(n)).c_str()), window.get());
		Entity b(defs->getEntityDef(("b" + std::to_string(n)).c_str()), window.get());
		++n;
		a.setPos(Vector2d(100, 50));
		b.setPos(Vector2d(100, 50));
		a.setVel(c.v1);
		b.setVel(c.v2);
		a.doReaction(&b, push);
		ExpectNear(a.getPos(), Vector2d(100, 50) + c.move1, "first moves");
		ExpectNear(b.getPos(), Vector2d(100, 50) + c.move2, "second moves");
		ExpectNear(a.getVel(), c.want1, "first's velocity");
		ExpectNear(b.getVel(), c.want2, "second's velocity");
	}
}

TEST_F(EntitiesTest, MovesByItsVelocityOverTheFrameTime)
{
	EntityDefs* defs = loadDefs(EntityDefXml("cart", R"(animationdef="spin")"));
	struct Case {
		char const* what;
		std::vector<uint32_t> frames; // ms
		double seconds;               // the time the entity moves for
	};
	Case const cases[] = {
		{"three frames of 16 ms", {16, 16, 16}, 0.048},
		{"a stall counts as the longest frame", {16, 2000}, 0.056},
		{"a frame without time counts as the shortest", {0, 0}, 0.002},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		Entity e(defs->getEntityDef("cart"), window.get());
		e.setPos(Vector2d(10, 20));
		e.setVel(Vector2d(100, -50));
		for (uint32_t ms : c.frames) {
			frame(ms);
			e.update();
		}
		ExpectNear(e.getPos(), Vector2d(10 + 100 * c.seconds, 20 - 50 * c.seconds), "position");
		ExpectNear(e.getVel(), Vector2d(100, -50), "velocity kept");
	}

	// The angle is brought into 0..360; the animation advances with the frames.
	Entity e(defs->getEntityDef("cart"), window.get());
	struct Turn {
		double angle, want;
	};
	for (Turn t : {Turn{370, 10}, Turn{-30, 330}, Turn{720, 0}, Turn{359.5, 359.5}}) {
		e.setAngle(t.angle);
		frame(16);
		e.update();
		EXPECT_DOUBLE_EQ(e.getAngle(), t.want) << t.angle;
	}
	ASSERT_NE(e.getSprite()->getAnimation(), nullptr);
	EXPECT_EQ(e.getSprite()->getAnimation()->getCellNum(), 0);
	for (int i = 0; i < 15; ++i) {
		frame(40);
		e.update();
	}
	EXPECT_EQ(e.getSprite()->getAnimation()->getCellNum(), 1); // 0.6 s into 1 s of two frames
}

// The record layers write and read: the definition's name, then the position.
char const kGoldenLayer[] = R"(<layer>
    <entity
        entitydef="barrel"
        posx="12.500000"
        posy="-3.250000">
    </entity>
    <entity
        entitydef="crate"
        posx="0.000000"
        posy="400.000000">
    </entity>
</layer>
)";

TEST_F(EntitiesTest, LevelRecordRoundTrip)
{
	EntityDefs* defs = loadDefs(EntityDefXml("barrel", "") + EntityDefXml("crate", ""));
	std::vector<std::unique_ptr<Entity>> placed;
	placed.push_back(std::make_unique<Entity>(defs->getEntityDef("barrel"), window.get()));
	placed.back()->setPos(Vector2d(12.5, -3.25));
	placed.push_back(std::make_unique<Entity>(defs->getEntityDef("crate"), window.get()));
	placed.back()->setPos(Vector2d(0, 400));

	OvGUI::XmlElement layer("layer");
	for (auto& e : placed) {
		OvGUI::XmlElement record("entity");
		e->writeXML(record);
		layer.insertEndChild(record);
	}
	std::string const text = layer.getNode()->AsString().c_str();
	EXPECT_EQ(text, kGoldenLayer);

	// Read back as a layer reads it: the definition by name, then the entity's own record.
	TXmlNode doc;
	doc.ParseString(text.c_str(), uint32_t(text.size()));
	OvGUI::XmlElement root(doc.GetChild("layer"));
	ASSERT_TRUE(root.isValid());
	root.resetIterateChildren();
	size_t i = 0;
	for (OvGUI::XmlElement child = root.iterateChildren("entity"); child.isValid();
	     child = root.iterateChildren("entity"), ++i) {
		ASSERT_LT(i, placed.size());
		str name;
		child.queryStringAttribute("entitydef", name);
		EntityDef* def = defs->getEntityDef(name);
		ASSERT_EQ(def, placed[i]->getEntityDef());
		Entity e(def, window.get());
		e.readXML(child);
		ExpectNear(e.getPos(), placed[i]->getPos(), "position");
	}
	EXPECT_EQ(i, placed.size());

	// Absent coordinates read as 0.
	struct Case {
		char const* attributes;
		Vector2d want;
	};
	for (Case c : {Case{"", {0, 0}}, Case{R"(posx="-7.5")", {-7.5, 0}}, Case{R"(posy="9")", {0, 9}}}) {
		SCOPED_TRACE(c.attributes);
		std::string const one = std::string("<entity entitydef=\"barrel\" ") + c.attributes + "/>";
		TXmlNode node;
		node.ParseString(one.c_str(), uint32_t(one.size()));
		OvGUI::XmlElement record(node.GetChild("entity"));
		Entity e(defs->getEntityDef("barrel"), window.get());
		e.setPos(Vector2d(50, 50));
		e.readXML(record);
		ExpectNear(e.getPos(), c.want, "position");
	}
}

// Drawn only while the position itself lies in the view (edges included), however far the
// picture would reach; tinted with the definition's colour and turned by the angle.
TEST_F(EntitiesTest, DrawnWhileThePositionIsInView)
{
	EntityDefs* defs =
		loadDefs(EntityDefXml("barrel", R"(imagemap="props" imagemapcell="0" r="1" g="0" b="1" a="1")") +
		         EntityDefXml("ghost", ""));
	struct Case {
		Vector2d pos;
		bool drawn;
	};
	Case const cases[] = {
		{{400, 300}, true},  {{0, 0}, true},     {{800, 600}, true},  {{-0.5, 300}, false},
		{{800.5, 300}, false}, {{400, -1}, false}, {{400, 600.5}, false},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(testing::Message() << c.pos.x << ", " << c.pos.y);
		recording->rec->Clear();
		Entity e(defs->getEntityDef("barrel"), window.get());
		e.setPos(c.pos);
		e.setAngle(30);
		e.draw(window.get());
		std::vector<spritetest::Quad> q = quads();
		ASSERT_EQ(q.size(), c.drawn ? 1u : 0u);
		if (c.drawn) {
			EXPECT_NEAR(q[0].cx, c.pos.x, 1.0);
			EXPECT_NEAR(q[0].cy, c.pos.y, 1.0);
			EXPECT_NEAR(q[0].xAngle, 30, 0.01);
			EXPECT_EQ(q[0].colour, TColor32(255, 0, 255, 255));
		}
	}
	// Without a picture nothing is drawn.
	recording->rec->Clear();
	Entity ghost(defs->getEntityDef("ghost"), window.get());
	ghost.setPos(Vector2d(400, 300));
	ghost.draw(window.get());
	EXPECT_TRUE(quads().empty());
}

} // namespace
