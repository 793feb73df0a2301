// How a door draws: its cells by kind and state in order, tinted, darkened and glowing; the
// characters inside it sorted back to front and clipped into the doorway; and the clip stack,
// which every door leaves as it found it, narrowed to the clip already in force and to the
// screen.
#include "game/levels/debugoverlays.h"
#include "game/singletons_testutil.h"
#include "game/levels/tiles_testutil.h"

#include "game/characters/characterelement.h"
#include "game/objects/doorelement.h"
#include "game/objects/doortype.h"
#include "game/objects/doortypes.h"
#include "render/recordingrenderer.h"
#include "render/renderer.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/files/xmlelement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using OvGUI::Vector2d;

// Every cell of the door pictures has its own width, so that a drawn quad names its cell.
struct CellName {
	char const* name;
	int width;
};
CellName const kCells[] = {
	{"closed", 22}, {"open", 24}, {"frame", 26}, {"floor", 28}, {"black", 30},
	{"wallbottom", 32}, {"walltop", 34}, {"passage", 36}, {"step", 38}, {"post", 40},
	{"end", 42}, {"rail", 44}, {"railvert", 46}, {"railhor", 48}, {"main", 50},
};
// The stair wall tile's cell.
constexpr int kWallWidth = 61;

std::string MapsXml()
{
	std::string xml = R"(<imagemaps>
  <imagemap name="tiles" width="256" height="256">
    <cell name="grass" x1="0" y1="0" x2="40" y2="40"/>
    <cell name="wallcell" x1="40" y1="0" x2="101" y2="40"/>
  </imagemap>
  <imagemap name="doors" width="1024" height="64">
)";
	int x = 0;
	for (CellName const& c : kCells) {
		xml += "    <cell name=\"" + std::string(c.name) + "\" x1=\"" + std::to_string(x) +
			"\" y1=\"0\" x2=\"" + std::to_string(x + c.width) + "\" y2=\"20\"/>\n";
		x += c.width;
	}
	return xml + "  </imagemap>\n</imagemaps>\n";
}

char const kWallTile[] =
	R"(<tiledef name="tile_house_wall_outline_top_long_1" cellname="wallcell"/>)";

char const kStairCells[] = R"( stairstep="step" stairpost="post" stairpostend="end"
	stairrailing="rail" stairtoprailvert="railvert" stairtoprailhor="railhor" )";

std::string DoorTypesXml()
{
	return std::string(R"(<doortypes>
  <doortype name="top" type="doortop" closedpair="closed" openpair="open" framepair="frame"
            outsidefloorpair="floor" outsideblackpair="black"
            charclipx1="-20" charclipx2="20" charclipy1="-60" charclipy2="10"/>
  <doortype name="bottom" type="doorbottom" closedpair="closed" openpair="open"
            framepair="frame" insidewallbottom="wallbottom" insidewalltop="walltop"
            insidetoout="passage" doublewidth="true"
            insidewallbottomposx="3" insidewallbottomposy="4" insidetooutposx="-5"
            insidetooutposy="6" charclipx1="-20" charclipx2="20" charclipy1="0"
            charclipy2="90" insideclipwalltopx1="-30" insideclipwalltopx2="30"
            insideclipwalltopy1="-50" insideclipwalltopy2="-10"/>
  <doortype name="bare" type="doortop" closedpair="closed"/>
  <doortype name="up" type="stairstop")") + kStairCells + R"(/>
  <doortype name="upm" type="stairstop" flipx="true")" + kStairCells + R"(/>
  <doortype name="down" type="stairsbottom")" + kStairCells + R"(/>
  <doortype name="downm" type="stairsbottom" flipx="true")" + kStairCells + R"(/>
  <doortype name="boat" type="boatbottom" mainpair="main"/>
</doortypes>)";
}

// A character that notes, when it is drawn, its mark, how many pictures were drawn before it
// and the clip in force.
struct Drawn {
	int mark;
	size_t before;
	TURect clip;
};

class Figure : public CharacterElement {
public:
	Figure(int mark, double drawY, std::vector<Drawn>* log, spritetest::Recording* recording)
		: CharacterElement(nullptr), mark(mark), drawY(drawY), log(log), recording(recording)
	{
	}
	double getDrawPointY() override { return drawY; }
	void draw(OvGUI::Window*) override
	{
		log->push_back(
			{mark, recording->draws().size(), TRenderer::GetInstance()->GetClippingRectangle()});
	}

private:
	int mark;
	double drawY;
	std::vector<Drawn>* log;
	spritetest::Recording* recording;
};

// A door that can be highlighted without a session.
class LitDoor : public DoorElement {
public:
	using DoorElement::DoorElement;
	bool isHighlighted() override { return lit; }
	bool lit = false;
};

class DoorDrawingTest : public tiletest::TilesTest {
protected:
	void SetUp() override
	{
		tiletest::TilesTest::SetUp();
		OvGUI::ImageMaps::deleteInstance();
		mapsXml = MapsXml();
		TFile::AddMemoryFile("graphics/imagemaps.xml", mapsXml.data(), uint32_t(mapsXml.size()));
		OvGUI::ImageMaps::instance()->get("tiles")->setPictureTexture(
			TTexture::Create(256, 256, true));
		OvGUI::ImageMaps::instance()->get("doors")->setPictureTexture(
			TTexture::Create(1024, 64, true));
		loadDefs(kWallTile);
		typesXml = DoorTypesXml();
		TFile::AddMemoryFile("doortypes.xml", typesXml.data(), uint32_t(typesXml.size()));
		recording->rec->Clear();
	}
	void TearDown() override
	{
		DebugOverlays::instance()->setShowCollisionInfo(false);
		DoorTypes::deleteInstance();
		TFile::AddMemoryFile("doortypes.xml", nullptr, 0);
		gametest::LeaveNothingBehind();
		tiletest::TilesTest::TearDown();
	}

	std::unique_ptr<LitDoor> door(char const* typeName, double x, double y)
	{
		DoorType* t = DoorTypes::instance()->getDoorTypeFromString(typeName);
		EXPECT_NE(t, nullptr) << typeName;
		auto d = std::make_unique<LitDoor>(t, nullptr);
		d->setPos(Vector2d(x, y));
		return d;
	}
	void addFigure(DoorElement& d, int mark, double drawY)
	{
		d.addDrawCharacter(new Figure(mark, drawY, &log, recording.get()));
	}

	// The draw as words: each picture by its cell name ("+" after one drawn additively),
	// "line" for a line, "@<mark>" where a character was drawn.
	std::string drawAndName(DoorElement& d)
	{
		recording->rec->Clear();
		log.clear();
		d.draw(window.get());
		auto const drawn = recording->draws();
		std::string out;
		size_t next = 0;
		for (size_t i = 0; i <= drawn.size(); ++i) {
			for (; next < log.size() && log[next].before == i; ++next)
				out += " @" + std::to_string(log[next].mark);
			if (i == drawn.size())
				break;
			if (drawn[i].mVertices.size() != 4) {
				out += " line";
				continue;
			}
			spritetest::Quad const q = spritetest::ReadQuad(drawn[i]);
			std::string name = "?";
			for (CellName const& c : kCells)
				if (int(q.width + 0.5) == c.width)
					name = c.name;
			if (int(q.width + 0.5) == kWallWidth)
				name = "wall";
			out += " " + name + (drawn[i].mBlend == TRenderer::kBlendAdditive ? "+" : "");
		}
		return out.empty() ? out : out.substr(1);
	}

	// The pictures of the last draw (lines left out).
	std::vector<spritetest::Quad> cells() const
	{
		std::vector<spritetest::Quad> out;
		for (auto const& r : recording->draws())
			if (r.mVertices.size() == 4)
				out.push_back(spritetest::ReadQuad(r));
		return out;
	}

	std::string mapsXml, typesXml;
	std::vector<Drawn> log;
};

std::string const kRailing = "post post post rail rail end end";

TEST_F(DoorDrawingTest, EachKindDrawsItsCellsAndCharactersInOrder)
{
	struct Case {
		char const* type;
		bool open;
		bool lit;
		bool figure;
		std::string want;
	};
	Case const cases[] = {
		{"top", false, false, false, "closed frame"},
		// Only the leaf and the frame glow.
		{"top", false, true, false, "closed closed+ frame frame+"},
		{"top", true, true, true, "floor black @1 open open+ frame frame+"},
		{"top", true, false, false, "floor black open frame"},
		// The inside walls twice side by side (double width).
		{"bottom", false, false, false, "wallbottom wallbottom walltop walltop closed frame"},
		{"bottom", true, true, true,
			"@1 passage wallbottom wallbottom walltop walltop open open+ frame frame+"},
		// A template without most cells draws what it has.
		{"bare", true, false, true, "@1"},
		{"bare", false, false, false, "closed"},
		{"up", true, false, true,
			"wall wall " + kRailing + " step @1 " + kRailing +
				" line line line post post post post railvert railhor"},
		{"down", true, true, true,
			"wall wall " + kRailing + " step step+ step step+ @1 " + kRailing},
		{"boat", true, true, true, "main main+ @1"},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(std::string(c.type) + (c.open ? " open" : " closed") +
			(c.lit ? " lit" : "") + (c.figure ? " with a character" : ""));
		auto d = door(c.type, 300, 300);
		d->lit = c.lit;
		if (c.open)
			d->openDoor();
		if (c.figure)
			addFigure(*d, 1, 300);
		EXPECT_EQ(drawAndName(*d), c.want);
	}
}

TEST_F(DoorDrawingTest, CellsAreCentredTintedAndDarkenedAndTheGlowIsFaint)
{
	OvGUI::XmlElement record("door");
	record.setAttribute("doortype", "bottom");
	record.setFloatAttribute("closedr", 0.8f);
	record.setFloatAttribute("closedg", 0.6f);
	record.setFloatAttribute("closedb", 0.4f);
	record.setFloatAttribute("closeda", 1.0f);
	record.setFloatAttribute("framea", 0.5f);
	record.setAttribute("posx", 300);
	record.setAttribute("posy", 200);
	auto d = door("bottom", 0, 0);
	d->readXML(record);
	d->lit = true;
	drawAndName(*d);
	auto const quads = cells();
	ASSERT_EQ(quads.size(), 8u);
	// The inside wall at its offset, then once more one cell width further right.
	EXPECT_NEAR(quads[0].cx, 300 + 3, 0.01);
	EXPECT_NEAR(quads[0].cy, 200 + 4, 0.01);
	EXPECT_NEAR(quads[1].cx, 300 + 3 + 32, 0.01);
	// A front-wall door's leaf and frame are darkened: the tint is halved, alpha kept.
	EXPECT_EQ(quads[4].colour, TColor32(TColor(0.4f, 0.3f, 0.2f, 1.0f)));
	EXPECT_NEAR(quads[4].cx, 300, 0.01);
	EXPECT_EQ(quads[5].colour, TColor32(TColor(1, 1, 1, 0.3f)));
	EXPECT_EQ(quads[5].blend, TRenderer::kBlendAdditive);
	EXPECT_EQ(quads[6].colour, TColor32(TColor(0.5f, 0.5f, 0.5f, 0.5f)));

	// A mirrored stair's pictures move to the other side of the door.
	auto up = door("up", 300, 300), mirrored = door("upm", 300, 300);
	drawAndName(*up);
	auto const plain = cells();
	drawAndName(*mirrored);
	auto const flipped = cells();
	ASSERT_EQ(plain.size(), flipped.size());
	for (size_t i = 0; i < plain.size(); ++i) {
		// The wall tiles stand at both sides; the frame lines are not mirrored.
		bool const cell = std::any_of(std::begin(kCells), std::end(kCells),
			[&](CellName const& c) { return int(plain[i].width + 0.5) == c.width; });
		if (!cell)
			continue;
		EXPECT_NEAR(flipped[i].cx - 300, -(plain[i].cx - 300), 0.01) << i;
		EXPECT_NEAR(flipped[i].cy, plain[i].cy, 0.01) << i;
	}
}

TEST_F(DoorDrawingTest, CharactersInsideAreDrawnBackToFrontAndFarOnesNotAtAll)
{
	auto d = door("boat", 300, 300);
	// Entered in this order; 2 and 4 tie, and the one that entered first comes first.
	addFigure(*d, 1, 50);
	addFigure(*d, 2, 20);
	addFigure(*d, 3, 1e8);
	addFigure(*d, 4, 20);
	addFigure(*d, 5, -5);
	EXPECT_EQ(drawAndName(*d), "main @5 @2 @4 @1");
}

// The clip rectangles in force while the door draws, and the stack depth before and after.
TEST_F(DoorDrawingTest, ClipsArePoppedAgainAndStayInsideTheScreenAndTheOuterClip)
{
	struct Case {
		char const* type;
		double x, y;
		TURect outer;               // pushed before the door draws
		std::vector<TURect> clips;  // the rectangles the door pushes, in order
		TURect figureClip;          // the clip the character is drawn in
	};
	TURect const screen(0, 0, 800, 600);
	Case const cases[] = {
		// The character clip of an open door, relative to the door.
		{"top", 300, 200, screen, {TURect(280, 140, 320, 210)}, TURect(280, 140, 320, 210)},
		// Narrowed to the clip already in force (the renderer would replace it).
		{"top", 300, 200, TURect(0, 0, 290, 600), {TURect(280, 140, 290, 210)},
			TURect(280, 140, 290, 210)},
		// Wholly outside the outer clip: an empty rectangle, never an inverted one.
		{"top", 300, 200, TURect(500, 0, 800, 600), {TURect(500, 140, 500, 210)},
			TURect(500, 140, 500, 210)},
		{"bottom", 300, 200, screen,
			{TURect(280, 200, 320, 290), TURect(270, 150, 330, 190)},
			TURect(280, 200, 320, 290)},
		// Near the right edge the rectangles end at the screen's edge.
		{"up", 780, 300, screen, {TURect(740, 279, 800, 320), TURect(740, 200, 800, 320)},
			TURect(740, 200, 800, 320)},
		{"up", 1000, 300, screen, {TURect(800, 279, 800, 320), TURect(800, 200, 800, 320)},
			TURect(800, 200, 800, 320)},
		{"upm", 300, 300, screen, {TURect(200, 279, 340, 320), TURect(200, 200, 340, 320)},
			TURect(200, 200, 340, 320)},
		// The foot of a stair keeps its rectangles when mirrored; the character is not
		// clipped there.
		{"down", 300, 200, screen, {TURect(200, 225, 400, 530), TURect(200, 185, 340, 530)},
			TURect(0, 0, 800, 600)},
		{"downm", 300, 200, screen, {TURect(200, 225, 400, 530), TURect(200, 185, 340, 530)},
			TURect(0, 0, 800, 600)},
		{"boat", -50, 700, screen, {}, TURect(0, 0, 800, 600)},
	};
	TRenderer* renderer = TRenderer::GetInstance();
	for (Case const& c : cases) {
		SCOPED_TRACE(std::string(c.type) + " at " + std::to_string(int(c.x)));
		auto d = door(c.type, c.x, c.y);
		d->openDoor();
		addFigure(*d, 1, 0);
		renderer->PushClippingRectangle(c.outer);
		size_t const depth = renderer->GetClipDepth();
		drawAndName(*d);
		EXPECT_EQ(renderer->GetClipDepth(), depth);
		EXPECT_EQ(renderer->GetClippingRectangle(), c.outer);
		// Each push is followed by the pop that restores the outer clip.
		auto const records = recording->rec->GetRecords(TRecordingRenderer::kClipRect);
		ASSERT_EQ(records.size(), 2 * c.clips.size());
		for (size_t i = 0; i < c.clips.size(); ++i) {
			EXPECT_EQ(records[2 * i].mURect, c.clips[i]) << i;
			EXPECT_EQ(records[2 * i + 1].mURect, c.outer) << i;
		}
		ASSERT_EQ(log.size(), 1u);
		EXPECT_EQ(log[0].clip, c.figureClip);
		renderer->PopClippingRectangle();
	}
	// A door with an empty doorway pushes nothing for it.
	auto empty = door("top", 300, 200);
	empty->openDoor();
	drawAndName(*empty);
	EXPECT_EQ(recording->rec->Count(TRecordingRenderer::kClipRect), 0u);
}

TEST_F(DoorDrawingTest, TheOverlayShowsOnlyWithItsCheatAndTheTwinMarkOnlyOnOpenDoors)
{
	auto d = door("up", 300, 300);
	std::string const plain = drawAndName(*d);
	DebugOverlays::instance()->setShowCollisionInfo(true);
	std::string const overlay = drawAndName(*d);
	// The overlay follows the pictures: outlines, the position, the clip and the extents.
	ASSERT_GT(overlay.size(), plain.size());
	EXPECT_EQ(overlay.substr(0, plain.size()), plain);
	DebugOverlays::instance()->setShowCollisionInfo(false);

	// A door whose name another door has shows the red mark, unless it is locked for good.
	auto twin = door("top", 300, 300);
	d->setDuplicateName(twin.get());
	std::string const marked = drawAndName(*d);
	EXPECT_GT(marked.size(), plain.size());
	EXPECT_EQ(marked.substr(0, plain.size()), plain);
	d->setPermanentlyLocked(true);
	EXPECT_EQ(drawAndName(*d), plain);
}

} // namespace
