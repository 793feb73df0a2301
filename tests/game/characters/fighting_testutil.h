#pragma once

// Fixture of the fight tests: characters standing in a level of the real element engine
// (from the walking fixture), swords that fence and pistols that do not, and fights started
// through the state-request queue as the walking state starts them.

#include "walking_testutil.h"

#include "game/characters/statefighting.h"
#include "game/economy/itemtype.h"
#include "toolkit/files/xmldocument.h"
#include "toolkit/files/xmlelement.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace fighttest {

class FightTest : public walktest::WalkingTest {
protected:
	void SetUp() override
	{
		walktest::WalkingTest::SetUp();
		strings({{"sabre", "Sabre"}});
		sword = itemType(R"(<itemtype name="sabre" type="weaponmelee" weaponfencing="true"/>)");
		pistol = itemType(R"(<itemtype name="pistol" type="weaponranged" weapondistancetype="pistolranged"/>)");
	}
	void TearDown() override
	{
		walktest::WalkingTest::TearDown();
		sword.reset();
		pistol.reset();
	}

	std::unique_ptr<ItemType> itemType(std::string const& text)
	{
		file("itemtype.xml", text);
		OvGUI::XmlDocument doc("itemtype.xml", false);
		EXPECT_TRUE(doc.isLoadOkay());
		OvGUI::XmlElement root = doc.getRoot();
		auto t = std::make_unique<ItemType>();
		t->readXML(root);
		return t;
	}

	// A character at (x, y) holding a sword that fences.
	CharacterElement* fencer(double x, double y, bool player = false)
	{
		CharacterElement* c = stand(x, y, player);
		c->takeMeleeWeapon(new Weapon(c, sword.get(), Weapon::kMeleeKind));
		return c;
	}
	// A character at (x, y) whose only weapon is a pistol.
	CharacterElement* gunman(double x, double y)
	{
		CharacterElement* c = stand(x, y);
		c->takeRangedWeapon(new Weapon(c, pistol.get(), Weapon::kRangedKind));
		return c;
	}
	// first and second fight each other: first stands in slot `slot` of second.
	static void fightEachOther(CharacterElement* first, CharacterElement* second, int slot)
	{
		queue()->fightEachOther(first, StateFighting::oppositeSlot(slot), second, slot);
		queue()->processMessages();
	}
	// attacker joins the fight of opponent in its slot `slot`.
	static void join(CharacterElement* attacker, CharacterElement* opponent, int slot)
	{
		queue()->fight(attacker, opponent, slot);
		queue()->processMessages();
	}
	static StateFighting* fighting(CharacterElement* c) { return c->getStateFighting(); }
	static void idle(CharacterElement* c)
	{
		queue()->idle(c);
		queue()->processMessages();
	}

	std::unique_ptr<ItemType> sword;
	std::unique_ptr<ItemType> pistol;
};

} // namespace fighttest
