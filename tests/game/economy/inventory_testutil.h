#pragma once

// A running demo session whose item types are the test's own, with the player's inventory at
// hand: its slots read by name and amount, and stacks put straight into a slot through the
// progress record.

#include "game/session/session_testutil.h"

#include "game/characters/characterelement.h"
#include "game/economy/inventory.h"
#include "game/economy/inventoryitems.h"
#include "game/economy/inventorymatrix.h"
#include "game/economy/itemtype.h"
#include "toolkit/files/binaryfile.h"
#include "toolkit/files/pathnames.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace econtest {

class InventorySessionFixture : public sessiontest::DemoSessionTest {
protected:
	void TearDown() override
	{
		if (!itemTypesName.empty())
			TFile::AddMemoryFile(itemTypesName.c_str(), nullptr, 0);
		DemoSessionTest::TearDown();
	}

	// The game reads its item types from xml (kept by the caller for the whole test).
	void useItemTypes(std::string_view xml)
	{
		ItemTypes::deleteInstance();
		itemTypesName = std::string(OvGUI::Pathnames::instance()->getEditableAssets().c_str()) +
		                "itemtypes.xml";
		TFile::AddMemoryFile(itemTypesName.c_str(), xml.data(), uint32_t(xml.size()));
	}

	CharacterElement* player() { return game->getPlayerCharacter(); }
	Inventory* inv() { return game->getMainInventory(); }
	InventoryMatrix& matrix() { return *inv()->getInventoryMatrix(); }
	ItemType* type(char const* name) { return ItemTypes::instance()->getItemTypeFromString(name); }
	InventoryItems* at(int x, int y) { return matrix().getInventoryItems(x, y); }

	// A stack of n at (x, y), replacing what is there (through the progress record).
	void put(int x, int y, std::string const& name, int n, bool equipped = false)
	{
		auto addInt = [&](int v) {
			for (int i = 0; i < 4; ++i)
				record.push_back(char(uint32_t(v) >> (8 * i)));
		};
		record.clear();
		for (int v : {1, x, y, int(name.size()) + 1})
			addInt(v);
		record += name;
		record.push_back('\0');
		addInt(n);
		addInt(equipped ? 1 : 0);
		TFile::AddMemoryFile("stack.bin", record.data(), uint32_t(record.size()));
		OvGUI::BinaryFile f;
		ASSERT_TRUE(f.openReadFile("stack.bin"));
		matrix().readBinary(f, 0);
		ASSERT_FALSE(f.isDamaged());
		TFile::AddMemoryFile("stack.bin", nullptr, 0);
	}

	// A new demo game gives the hero his sabre, a pistol, boots and a purse: set aside, for
	// tests that fill his inventory themselves.
	void emptyHanded()
	{
		for (int y = 0; y < matrix().getSlotsHigh(); ++y)
			for (int x = 0; x < matrix().getSlotsWide(); ++x)
				if (InventoryItems* items = at(x, y)) {
					inv()->unequipItem(items);
					while (at(x, y))
						matrix().deleteItem(x, y);
				}
		inv()->removeMoney(inv()->getMoney());
	}

	std::string itemTypesName;
	std::string record;
};

} // namespace econtest
