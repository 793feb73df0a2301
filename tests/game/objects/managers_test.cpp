// The session's level-object managers: doors and chairs of the same name linked as
// duplicates, the click objects' global ids and their saved state in the progress file (byte
// for byte, round trip, damaged and absurd counts), save-position override areas, the
// particle pool and the debug overlay's queues.
#include "records_testutil.h"

#include "base/debug.h"
#include "game/levels/level.h"
#include "game/objects/chairelement.h"
#include "game/objects/chairelementmanager.h"
#include "game/objects/chairtypes.h"
#include "game/objects/clickobjectelement.h"
#include "game/objects/clickobjectelementdefs.h"
#include "game/objects/clickobjectelementmanager.h"
#include "game/objects/doorelement.h"
#include "game/objects/doormanager.h"
#include "game/objects/doortypes.h"
#include "game/objects/overridesaveposmanager.h"
#include "game/objects/particleengine.h"
#include "game/objects/polydrawer.h"
#include "toolkit/geometry/convexpolygon.h"
#include "toolkit/geometry/convexpolygons.h"
#include "toolkit/core/timer.h"
#include "toolkit/files/xmlelement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using objtest::Double;
using objtest::Int;
using OvGUI::Vector2d;

// Two kinds that differ where the save tests need it: "lever" asks for its state to be remembered,
// "bell" does not. The tile name "grass" has to match the tiledef that SetUp loads.
char const kKinds[] = R"(<clickobjectdefs>
  <clickobjectdef name="lever" tiledef1="grass" tiledef2="grass" rememberstate="true"/>
  <clickobjectdef name="bell" tiledef1="grass"/>
</clickobjectdefs>)";

// Owns the levels and click objects, while the managers are locals of the test bodies and get
// plain pointers. A manager is therefore gone before TearDown destroys the objects that were added
// to it.
class ManagersTest : public objtest::RecordsTest {
protected:
	// The definition files are registered before a test body first asks the type singletons for a
	// kind by name.
	void SetUp() override
	{
		objtest::RecordsTest::SetUp();
		loadDefs(R"(<tiledef name="grass" cellname="grass"/>)");
		// The length leaves out the string literal's closing zero byte, which is not part of the
		// XML.
		TFile::AddMemoryFile("clickobjectdefs.xml", kKinds, uint32_t(sizeof kKinds - 1));
		TFile::AddMemoryFile("doortypes.xml", kDoorTypes, uint32_t(sizeof kDoorTypes - 1));
		TFile::AddMemoryFile("chairtypes.xml", kChairTypes, uint32_t(sizeof kChairTypes - 1));
	}
	// Takes things down in the reverse order of their making: click objects first, then the levels
	// they were set into, then the definitions they were built from. The base fixture goes last,
	// as it was set up first.
	void TearDown() override
	{
		objects.clear();
		levels.clear();
		ClickObjectElementDefs::deleteInstance();
		DoorTypes::deleteInstance();
		ChairTypes::deleteInstance();
		PolyDrawer::deleteInstance();
		// The particle test counts on a timer that has not measured a frame yet, so no timer is
		// carried over into another test.
		OvGUI::Timer::deleteInstance();
		TFile::AddMemoryFile("clickobjectdefs.xml", nullptr, 0);
		TFile::AddMemoryFile("doortypes.xml", nullptr, 0);
		TFile::AddMemoryFile("chairtypes.xml", nullptr, 0);
		objtest::RecordsTest::TearDown();
	}

	// Makes a level with the given id, which is the number the saved records name it by. The
	// pointer stays good when more levels are made, because the growing vector moves the owning
	// pointers and not the levels.
	Level* level(int id)
	{
		levels.push_back(std::make_unique<Level>(window.get(), nullptr));
		levels.back()->setLevelID(id);
		return levels.back().get();
	}
	// A click object of the kind in the level with that id within it, added to the manager.
	ClickObjectElement* object(ClickObjectElementManager& manager, char const* kind, Level* in,
		int idWithinLevel, char const* name = "")
	{
		// An EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a
		// value.
		auto* def = ClickObjectElementDefs::instance()->getClickObjectDefFromString(kind);
		EXPECT_NE(def, nullptr) << kind;
		objects.push_back(std::make_unique<ClickObjectElement>(def, nullptr));
		ClickObjectElement* o = objects.back().get();
		// Name and id within the level are given through XML, the level through its setter. All
		// three are in place before the object is added, so the manager sees it complete.
		OvGUI::XmlElement xml("clickobject");
		xml.setAttribute("name", name);
		xml.setAttribute("idwithinlevel", idWithinLevel);
		o->readXML(xml);
		o->setLevel(in);
		manager.addClickObject(o);
		return o;
	}

	static constexpr char kDoorTypes[] = R"(<doortypes><doortype name="front" type="doorbottom"/>
</doortypes>)";
	static constexpr char kChairTypes[] = R"(<chairtypes><chairtype name="stool" tiledef="grass"/>
</chairtypes>)";

	std::vector<std::unique_ptr<Level>> levels;
	std::vector<std::unique_ptr<ClickObjectElement>> objects;
};

// A record of the saved state: level id, id within level, tile state, highlightable,
// resetting, reset time.
std::string VarsRecord(int level, int id, int state, bool highlightable, bool resetting, double t)
{
	// The order of the terms is the byte layout the save tests compare against. The two flags go
	// through the same Int as the ids; the reset time alone is a Double.
	return Int(level) + Int(id) + Int(state) + Int(highlightable) + Int(resetting) + Double(t);
}

// ---- doors and chairs ----

TEST_F(ManagersTest, DoorsAndChairsOfOneNameAreLinkedAsDuplicatesAndTheFirstKeepsTheName)
{
	DoorType* front = DoorTypes::instance()->getDoorTypeFromString("front");
	ChairType* stool = ChairTypes::instance()->getChairTypeFromString("stool");
	ASSERT_NE(front, nullptr);
	ASSERT_NE(stool, nullptr);
	std::vector<std::unique_ptr<DoorElement>> doors;
	std::vector<std::unique_ptr<ChairElement>> chairs;
	DoorManager doorManager(nullptr);
	ChairElementManager chairManager(nullptr);
	// gate, gate, other, gate: the third gate re-links the first; the empty name is a name.
	for (char const* name : {"gate", "gate", "other", "gate", "", ""}) {
		doors.push_back(std::make_unique<DoorElement>(front, nullptr));
		doors.back()->setName(name);
		doorManager.addDoor(doors.back().get());
		chairs.push_back(std::make_unique<ChairElement>(stool, nullptr));
		chairs.back()->setName(name);
		chairManager.addChair(chairs.back().get());
	}
	struct Link {
		int element;
		int duplicate; // -1: none
	};
	// Adding the second gate ties 0 and 1 to each other. The fourth element finds 0 again under
	// the name and the two are tied, so 0 now points to 3 while 1 still points to 0. "other" has
	// no partner, and the two empty names pair up like any others.
	for (Link link : {Link{0, 3}, Link{1, 0}, Link{2, -1}, Link{3, 0}, Link{4, 5}, Link{5, 4}}) {
		SCOPED_TRACE(link.element);
		EXPECT_EQ(doors[size_t(link.element)]->getDuplicate(),
			link.duplicate < 0 ? nullptr : doors[size_t(link.duplicate)].get());
		EXPECT_EQ(chairs[size_t(link.element)]->getDuplicate(),
			link.duplicate < 0 ? nullptr : chairs[size_t(link.duplicate)].get());
	}
	EXPECT_EQ(doorManager.get("gate"), doors[0].get());
	EXPECT_EQ(doorManager.get(""), doors[4].get());
	EXPECT_EQ(doorManager.get("nosuchdoor"), nullptr);
	EXPECT_EQ(chairManager.get("gate"), chairs[0].get());
	// Names are compared with their case: "Gate" is not "gate".
	EXPECT_FALSE(chairManager.elementExists("Gate"));
}

// Linking takes two steps: doors are added with the mere name of their destination, and one call
// after the last addition turns names into pointers. "out" is added before "in", so its
// destination could not be found at that time.
TEST_F(ManagersTest, DoorsFindTheirDestinationDoorOnceAllAreRegistered)
{
	DoorType* front = DoorTypes::instance()->getDoorTypeFromString("front");
	DoorManager manager(nullptr);
	DoorElement out(front, nullptr), in(front, nullptr), twin(front, nullptr), lost(front, nullptr);
	out.setName("out");
	out.setDestinationDoorName("in");
	in.setName("in");
	in.setDestinationDoorName("out");
	twin.setName("out"); // a duplicate: not in the map, yet linked too
	twin.setDestinationDoorName("in");
	lost.setName("lost");
	lost.setDestinationDoorName("nowhere");
	for (DoorElement* door : {&out, &in, &twin, &lost})
		manager.addDoor(door);
	EXPECT_EQ(out.getDestinationDoor(), nullptr) << "nothing is linked while levels load";
	manager.initAfterAllDoorsAndLevelsReady();
	EXPECT_EQ(out.getDestinationDoor(), &in);
	// Two doors are called "out"; the name leads to the one added first, not to its twin.
	EXPECT_EQ(in.getDestinationDoor(), &out);
	// The twin cannot be reached by name, so the linking step has to go through all added doors
	// and not just the ones the name lookup knows.
	EXPECT_EQ(twin.getDestinationDoor(), &in);
	// A destination name that no door bears leaves the pointer null.
	EXPECT_EQ(lost.getDestinationDoor(), nullptr);
}

TEST_F(ManagersTest, TheCloserDropsTheDoorsThatAreNoLongerOpen)
{
	DoorType* front = DoorTypes::instance()->getDoorTypeFromString("front");
	DoorManager manager(nullptr);
	DoorElement shut(front, nullptr);
	ASSERT_FALSE(shut.isOpen());
	// Adding does not ask whether the door is open, so a shut one gets on the list and gives the
	// closer something to drop. The null added next is ignored, which is why the size is 1.
	manager.addOpenDoor(&shut);
	manager.addOpenDoor(nullptr);
	ASSERT_EQ(manager.getOpenDoors().size(), 1u);
	manager.updateDoorCloser();
	EXPECT_TRUE(manager.getOpenDoors().empty());
}

// ---- click objects ----

TEST_F(ManagersTest, ClickObjectsGetGlobalIdsInOrderAndTheLaterOfANameWins)
{
	ClickObjectElementManager manager(nullptr);
	Level* a = level(3);
	ClickObjectElement* first = object(manager, "lever", a, 0, "door_lever");
	ClickObjectElement* second = object(manager, "bell", a, 1);
	ClickObjectElement* third = object(manager, "bell", a, 2, "door_lever");
	// Global ids count up from 0 in the order of adding, whatever the kind, and so depend on the
	// order in which objects are registered.
	EXPECT_EQ(first->getClickObjectID(), 0);
	EXPECT_EQ(second->getClickObjectID(), 1);
	EXPECT_EQ(third->getClickObjectID(), 2);
	EXPECT_EQ(manager.getClickObjectFromID(1), second);
	// Below the range, one past the last id and far beyond it: each gives null.
	for (int id : {-1, 3, 1 << 30})
		EXPECT_EQ(manager.getClickObjectFromID(id), nullptr) << id;
	// The opposite of doors and chairs, where the first of a name keeps it. The empty name differs
	// too: the second object has it, yet looking it up gives null.
	EXPECT_EQ(manager.getClickObjectFromName("door_lever"), third);
	EXPECT_EQ(manager.getClickObjectFromName(""), nullptr);
}

TEST_F(ManagersTest, ClickObjectStateIsSavedOnlyForRememberingKindsInIdOrder)
{
	ClickObjectElementManager manager(nullptr);
	Level* a = level(3);
	Level* b = level(7);
	ClickObjectElement* lever1 = object(manager, "lever", b, 4);
	object(manager, "bell", a, 0); // its kind does not remember: not saved
	ClickObjectElement* lever2 = object(manager, "lever", a, 2);
	// Each lever leaves some fields at their starting values, so the expected records also show
	// the defaults: highlightable, not resetting, reset time 0.
	lever1->setTileState(2);
	lever1->setHighlightable(false);
	lever2->setTileState(1);
	lever2->setResetting(true);
	lever2->setResetAtTime(12.5);
	std::string bytes = written([&](OvGUI::BinaryFile& f) { manager.writeVarsBinary(f, 0); });
	// The count is 2 because the bell is left out. The level 7 lever comes before the level 3 one,
	// as it was added first: records follow the global id, not the level id.
	EXPECT_EQ(bytes, Int(2) + VarsRecord(7, 4, 2, false, false, 0.0) +
		VarsRecord(3, 2, 1, true, true, 12.5));

	// Read back into a fresh session of the same levels.
	ClickObjectElementManager again(nullptr);
	ClickObjectElement* back1 = object(again, "lever", b, 4);
	ClickObjectElement* bell = object(again, "bell", a, 0);
	ClickObjectElement* back2 = object(again, "lever", a, 2);
	OvGUI::BinaryFile f;
	openBytes(f, bytes);
	again.readVarsBinary(f, 0);
	EXPECT_FALSE(f.isDamaged());
	EXPECT_EQ(back1->getTileState(), 2);
	EXPECT_FALSE(back1->getHighlightableValue());
	EXPECT_TRUE(back2->getResetting());
	EXPECT_EQ(back2->getResetAtTime(), 12.5);
	// The bell has no record and keeps the tile state 1 it started with.
	EXPECT_EQ(bell->getTileState(), 1);
	// Writing the restored state again and comparing bytes also covers the fields not checked one
	// by one above.
	EXPECT_EQ(written([&](OvGUI::BinaryFile& out) { again.writeVarsBinary(out, 0); }), bytes);
}

TEST_F(ManagersTest, ClickObjectRecordsThatMatchNothingAreDroppedAndTheLastOfAKeyWins)
{
	ClickObjectElementManager manager(nullptr);
	ClickObjectElement* lever = object(manager, "lever", level(1), 5);
	OvGUI::BinaryFile f;
	// The middle record names level 9, which does not exist here. It must still be read to its
	// end, or the third would start at the wrong byte. The first sets tile state 2, the third then
	// sets 1, along with the flags and the time 4.0. A record without an object does not count as
	// damage.
	openBytes(f, Int(3) + VarsRecord(1, 5, 2, true, false, 0) + VarsRecord(9, 9, 2, false, true, 1) +
		VarsRecord(1, 5, 1, false, true, 4.0));
	manager.readVarsBinary(f, 0);
	EXPECT_FALSE(f.isDamaged());
	EXPECT_EQ(lever->getTileState(), 1);
	EXPECT_FALSE(lever->getHighlightableValue());
	EXPECT_EQ(lever->getResetAtTime(), 4.0);
}

TEST_F(ManagersTest, DamagedClickObjectStateChangesNothingAndMarksTheFile)
{
	struct Case {
		char const* what;
		std::string bytes;
	};
	// Tile state, highlightable and resetting all differ from a fresh lever's values, so a record
	// applied in spite of the damage would show.
	std::string const one = VarsRecord(1, 5, 2, false, true, 3.0);
	// With a count of 2 and one whole record, that record must not be applied either, so applying
	// records as they are read would fail here. Cutting off 3 bytes ends the data inside the reset
	// time. The last case passes its length because the string holds a zero byte.
	Case const cases[] = {
		{"a negative count", Int(-1) + one},
		{"a count far beyond the file", Int(0x7fffffff) + one},
		{"one record more than the file holds", Int(2) + one},
		{"a record cut short", Int(1) + one.substr(0, one.size() - 3)},
		{"no count at all", std::string("\x01\x00", 2)},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		ClickObjectElementManager manager(nullptr);
		ClickObjectElement* lever = object(manager, "lever", level(1), 5);
		OvGUI::BinaryFile f;
		openBytes(f, c.bytes);
		manager.readVarsBinary(f, 0);
		EXPECT_TRUE(f.isDamaged());
		EXPECT_EQ(lever->getTileState(), 1);
		EXPECT_TRUE(lever->getHighlightableValue());
		EXPECT_FALSE(lever->getResetting());
	}
}

// ---- save-position overrides ----

TEST_F(ManagersTest, TheFirstOverrideWhoseAreaHoldsThePointInItsLevelGivesTheSavePosition)
{
	Level* town = level(1);
	Level* inn = level(2);
	Level* keep = level(3);
	OverrideSavePosManager manager(nullptr);
	auto rect = [](double x1, double y1, double x2, double y2) {
		auto* polygon = new OvGUI::ConvexPolygon();
		polygon->createRect(x1, y1, x2, y2);
		return polygon;
	};
	// The level and point given here are where the save goes; the areas that trigger it are added
	// afterwards, each with a level of its own. Standing in the town's 0..100 square thus gives a
	// save at 10, 20 in the inn.
	int first = manager.createOverrideSavePos(inn, 10, 20);
	manager.getOverrideSavePos(first)->addConvexPolygon(town, rect(0, 0, 100, 100));
	int second = manager.createOverrideSavePos(keep, 30, 40);
	manager.getOverrideSavePos(second)->addConvexPolygon(town, rect(50, 50, 200, 200));
	// One override may have areas in several levels, all leading to the same save position.
	manager.getOverrideSavePos(second)->addConvexPolygon(inn, rect(0, 0, 100, 100));
	struct Case {
		char const* what;
		Level* in;
		double x, y;
		bool found;
		Level* saveLevel;
		double saveX, saveY;
	};
	Case const cases[] = {
		{"inside the first only", town, 20, 20, true, inn, 10, 20},
		{"inside both: the first wins", town, 75, 75, true, inn, 10, 20},
		{"inside the second only", town, 150, 150, true, keep, 30, 40},
		{"the same point in another level", inn, 150, 150, false, nullptr, -1, -1},
		{"the second's area in the inn", inn, 20, 20, true, keep, 30, 40},
		{"on an edge is outside", keep, 0, 50, false, nullptr, -1, -1},
		{"no level", nullptr, 20, 20, false, nullptr, -1, -1},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		// Starts as the opposite of the expected answer, so the call has to write it. The save
		// level likewise starts as the town, which no case expects: on a miss it has to be set to
		// null.
		bool found = !c.found;
		Level* saveLevel = town;
		double x = -1, y = -1;
		manager.getInOverrideSaveArea(c.in, c.x, c.y, found, saveLevel, x, y);
		EXPECT_EQ(found, c.found);
		EXPECT_EQ(saveLevel, c.saveLevel);
		EXPECT_EQ(x, c.saveX);
		EXPECT_EQ(y, c.saveY);
	}
	// Ids are slot numbers. Once an override is removed its id gives null, and the next one
	// created takes it over, so an id must not be kept beyond the removal. The new one is made
	// even with a null level.
	manager.removeOverrideSavePos(first);
	EXPECT_EQ(manager.getOverrideSavePos(first), nullptr);
	EXPECT_EQ(manager.createOverrideSavePos(nullptr, 0, 0), first) << "a freed slot is reused";
}

TEST_F(ManagersTest, AnOverrideWithASavePositionOutsideEveryLevelIsNotMade)
{
	// A save there would place the player nowhere on loading.
	Level* town = level(1);
	OverrideSavePosManager manager(nullptr);
	struct Case {
		char const* what;
		double x, y;
	} const cases[] = {
		{"x not a number", std::nan(""), 20},
		{"y infinite", 10, HUGE_VAL},
		{"y beyond every level", 10, 1e308},
		{"on the east edge", 32768, 20},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		int lines = 0;
		// Counts the debug lines that name the method, as each refusal is to be reported exactly
		// once.
		SetDbgSink([&lines](char const* line) {
			lines += std::string(line).find("createOverrideSavePos") != std::string::npos;
		});
		EXPECT_EQ(manager.createOverrideSavePos(town, c.x, c.y), -1);
		// The sink holds a reference to the local counter, so it is taken out before the counter
		// goes out of scope.
		SetDbgSink(nullptr);
		EXPECT_EQ(lines, 1);
		EXPECT_EQ(manager.getOverrideSavePos(-1), nullptr);
		EXPECT_EQ(manager.getOverrideSavePos(0), nullptr) << "no slot was taken";
	}
	// The four refusals used up no slot, so the first accepted position gets id 0.
	EXPECT_EQ(manager.createOverrideSavePos(town, -32767.5, 32767.5), 0) << "just inside";
}

// ---- particles ----

TEST_F(ManagersTest, AParticlePoolSpawnsWhatItHoldsAndTakesFinishedParticlesBack)
{
	ParticleEngine engine(window.get(), 20);
	int spawned = 0;
	// Asks for ten more than the pool holds. The last ten requests get null, and the first ten
	// particles live half as long as the rest.
	for (int i = 0; i < 30; ++i) {
		Particle* p = engine.popInactive();
		if (!p)
			continue;
		p->lifetime = i < 10 ? 0.5f : 1.0f;
		p->rotation = 170.0f;
		p->spin = 100.0f;
		p->vel = Vector2d(10, -20);
		// A particle taken from the pool is not active by itself; it is set up first and then
		// handed back to the engine.
		engine.pushActive(p);
		++spawned;
	}
	EXPECT_EQ(spawned, 20);
	EXPECT_EQ(engine.getActiveCount(), 20);
	EXPECT_EQ(engine.popInactive(), nullptr);

	// Twenty frames of the timer's frame time before any frame was measured: 0.2 s.
	ASSERT_EQ(OvGUI::Timer::instance()->getDeltaT(), 0.01);
	for (int frame = 0; frame < 20; ++frame)
		engine.update();
	ASSERT_EQ(engine.getActiveCount(), 20);
	Particle* p = engine.getActive().front();
	// 170 degrees plus 100 per second for 0.2 s is 190, which becomes -170. In the same time the
	// position moves by 10 * 0.2 = 2 and -20 * 0.2 = -4, and the fade falls to 0.6 with 0.2 of 0.5
	// s lived.
	EXPECT_NEAR(p->rotation, -170.0f, 1e-3) << "turned past 180 and brought back once";
	EXPECT_NEAR(p->pos.x, 2.0, 1e-5);
	EXPECT_NEAR(p->pos.y, -4.0, 1e-5);
	EXPECT_NEAR(p->fade, 1.0f - 0.2f / 0.5f, 1e-4);
	for (int frame = 0; frame < 40; ++frame)
		engine.update(); // 0.6 s: the ten short-lived particles are back in the pool
	EXPECT_EQ(engine.getActiveCount(), 10);
	// The total covers active and waiting particles alike, so it stays at 20 while ten go back.
	EXPECT_EQ(engine.getCount(), 20);
	// The pool had run empty before, so whatever it gives now has already lived once.
	Particle* reused = engine.popInactive();
	ASSERT_NE(reused, nullptr);
	EXPECT_EQ(reused->age, 0.0f) << "a reused particle starts afresh";
	EXPECT_FALSE(reused->finished);
}

// ---- debug overlay ----

TEST_F(ManagersTest, TheDebugOverlayDrawsItsQueuesOnceAndForgetsThem)
{
	PolyDrawer* drawer = PolyDrawer::instance();
	// A null set is accepted and queues nothing.
	drawer->addPolys(nullptr, Vector2d(1, 1));
	EXPECT_EQ(drawer->getPolyCount(), 0);
	OvGUI::ConvexPolygons set;
	auto* square = new OvGUI::ConvexPolygon();
	square->createRect(-10, -10, 10, 10);
	set.add(square);
	drawer->addPolys(&set, Vector2d(100, 50));
	drawer->addRect(0, 0, 16, 16, 0, 1, 0.3f, 0.6f);
	EXPECT_EQ(drawer->getPolyCount(), 1);
	EXPECT_EQ(drawer->getRectCount(), 1);
	drawer->draw(window.get());
	// Counts are not negative, so a sum of 0 means each queue is empty. Drawing empties them, so a
	// shape that is to stay visible has to be queued again before the next draw.
	EXPECT_EQ(drawer->getPolyCount() + drawer->getRectCount() + drawer->getTextCount(), 0);
}

} // namespace
