#pragma once

// Shared fixture of the economy tests: the record fixture of the level objects (file layer,
// recording renderer, byte builders, in-memory reader and writer) with item types and
// horses given as text, a seeded random source and the toolkit timer on a manual clock.

#include "game/objects/records_testutil.h"

#include "base/timesource.h"
#include "game/characters/characterpiecedefs.h"
#include "game/economy/itemtypes.h"
#include "game/economy/lootcalculator.h"
#include "toolkit/files/random.h"
#include "toolkit/files/stringtable.h"
#include "toolkit/core/timer.h"
#include "toolkit/files/xmldocument.h"
#include "toolkit/files/xmlelement.h"

#include <string>

namespace econtest {

// Ointments stack by 10, sabres and the letter by 1; the letter is a mission item.
inline char const kItemTypes[] = R"(<itemtypes>
  <itemtype name="ointment" value="20" maxstackable="10"/>
  <itemtype name="sword_1" type="weaponmelee" value="120"/>
  <itemtype name="pistol_1" type="weaponranged" value="300"/>
  <itemtype name="boots_1" type="boots" value="40"/>
  <itemtype name="arrow" value="1" maxstackable="3"/>
  <itemtype name="apple" value="5" maxstackable="3"/>
  <itemtype name="letter" value="0" dropable="false" mission="true"/>
</itemtypes>
)";

class EconomyTest : public objtest::RecordsTest {
protected:
	void SetUp() override
	{
		objtest::RecordsTest::SetUp();
		time.SetMicroseconds(1000000);
		OvGUI::Timer::instance();
		OvGUI::Random::instance()->seed(20261215);
		setItemTypes(kItemTypes);
	}
	void TearDown() override
	{
		ItemTypes::deleteInstance();
		LootCalculator::deleteInstance();
		// Horses read the piece definitions when they are made.
		CharacterPieceDefs::deleteInstance();
		OvGUI::Timer::deleteInstance();
		OvGUI::Random::deleteInstance();
		OvGUI::StringTable::deleteInstance();
		TFile::AddMemoryFile("itemtypes.xml", nullptr, 0);
		TFile::AddMemoryFile("horses.xml", nullptr, 0);
		objtest::RecordsTest::TearDown();
	}
	void setItemTypes(std::string const& xml)
	{
		ItemTypes::deleteInstance();
		itemTypesXml = xml;
		TFile::AddMemoryFile("itemtypes.xml", itemTypesXml.data(), uint32_t(itemTypesXml.size()));
	}
	void setHorses(std::string const& xml)
	{
		horsesXml = xml;
		TFile::AddMemoryFile("horses.xml", horsesXml.data(), uint32_t(horsesXml.size()));
	}
	ItemType* type(char const* name) { return ItemTypes::instance()->getItemTypeFromString(name); }
	// Makes the next frame time of the toolkit timer `seconds`.
	void advance(double seconds)
	{
		OvGUI::Timer::instance()->setSpeed(seconds / OvGUI::Timer::kMaxFrameTime);
		time.AdvanceMs(40);
		OvGUI::Timer::instance()->update();
	}
	// The text a document with this root is saved as.
	std::string savedXml(OvGUI::XmlElement& root)
	{
		OvGUI::XmlDocument doc(false);
		doc.setRoot(root);
		EXPECT_TRUE(doc.saveFile("user:doc.xml"));
		return Disk("user/doc.xml");
	}
	// The root of a document read from the text; the document is kept for the handle.
	OvGUI::XmlElement parsedRoot(std::string const& text)
	{
		Put("user/in.xml", text);
		parsed = std::make_unique<OvGUI::XmlDocument>("user:in.xml", false);
		EXPECT_TRUE(parsed->isLoadOkay());
		return parsed->getRoot();
	}

	TManualTimeSource time;
	TScopedTimeSource scopedTime{time};
	std::string itemTypesXml;
	std::string horsesXml;
	std::unique_ptr<OvGUI::XmlDocument> parsed;
};

} // namespace econtest
