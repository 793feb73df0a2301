/*
 * Keeps stacks of items in a grid of owned slots and adds, counts, removes, evicts, drops and
 * saves them. Searches go through getInventoryItems or validIndex, which hide the slots at and
 * past the limit, while the private slot() checks nothing and needs a valid index first. A stack
 * lives as long as its slot holds it, so taking its last item destroys it. forceSetInventoryItem
 * sits on top of the rest: it adds through setInventoryItem and, when that runs out of room,
 * evicts through removeLeastDesirableSlot and tries again.
 */
#include "game/economy/inventorymatrix.h"

#include "game/characters/characterelement.h"

#include <algorithm>

#include "game/economy/itemtype.h"
#include "game/economy/itemtypes.h"
#include "game/economy/pickupmanager.h"
#include "game/levels/level.h"
#include "game/levels/gamesession.h"
#include "toolkit/files/binaryfile.h"

namespace {

// x, y, the shortest string (length int and its zero byte), amount, equipped.
constexpr int32_t kMinRecordBytes = 4 + 4 + 5 + 4 + 4;
// Worth at or above this is never evicted.
constexpr int kEvictCeiling = 10000000;
// Items dropped one by one from an evicted stack before the rest is simply deleted.
constexpr int kMaxDropsPerEviction = 100;
// The box round the drop point in which a dropped item looks for a free place.
constexpr double kDropBoxWidth = 60.0;
constexpr double kDropBoxHeight = 45.0;

} // namespace

InventoryMatrix::InventoryMatrix(int wide, int high, int limit)
	: wide(std::max(wide, 0)), high(std::max(high, 0)), limit(limit)
{
	// The members, not the parameters of the same names, carry the sizes raised to zero. A
	// negative parameter cast to size_t would ask for an enormous vector.
	slots.resize(size_t(this->wide));
	for (auto& column : slots)
		column.resize(size_t(this->high));
}

InventoryMatrix::~InventoryMatrix() = default;

bool InventoryMatrix::validIndex(int x, int y) const
{
	// Slots are numbered row by row, and only numbers below the limit count. With 8 columns and a
	// limit of 10, (1, 1) is number 9 and valid, (2, 1) is number 10 and not. The product is taken
	// in 64 bits so that it cannot overflow.
	return x >= 0 && x < wide && y >= 0 && y < high && int64_t(y) * wide + x < limit;
}

// The grid keeps ownership. The pointer follows its stack through a swap, but dangles once the
// slot is reset or overwritten.
InventoryItems* InventoryMatrix::getInventoryItems(int x, int y) const
{
	if (!validIndex(x, y))
		return nullptr;
	return slots[size_t(x)][size_t(y)].get();
}

ItemType* InventoryMatrix::getItemType(int x, int y) const
{
	InventoryItems* items = getInventoryItems(x, y);
	return items ? items->getItemType() : nullptr;
}

bool InventoryMatrix::addItem(ItemType* type)
{
	if (!type)
		return false;
	// This pass must finish before the next one looks for empty slots, or a gap ahead of a
	// half-full stack would start a second stack. With at most 5 to a stack and stacks of 5 and 3,
	// the item makes the 3 a 4.
	for (int y = 0; y < high; ++y) {
		for (int x = 0; x < wide; ++x) {
			InventoryItems* items = getInventoryItems(x, y);
			if (items && items->getItemType() == type &&
			    items->getAmount() < type->getMaxStackable()) {
				items->setAmount(items->getAmount() + 1);
				return true;
			}
		}
	}
	for (int y = 0; y < high; ++y) {
		for (int x = 0; x < wide; ++x) {
			if (validIndex(x, y) && !slot(x, y)) {
				auto items = std::make_unique<InventoryItems>();
				items->setItemType(type);
				items->setAmount(1);
				slot(x, y) = std::move(items);
				return true;
			}
		}
	}
	return false;
}

// Answers as addItem would, but for one item only. A single pass is enough because it does not
// matter here which kind of room is found first.
bool InventoryMatrix::canAddItem(ItemType* type) const
{
	if (!type)
		return false;
	for (int y = 0; y < high; ++y) {
		for (int x = 0; x < wide; ++x) {
			if (!validIndex(x, y))
				continue;
			InventoryItems* items = slots[size_t(x)][size_t(y)].get();
			if (!items)
				return true;
			if (items->getItemType() == type && items->getAmount() < type->getMaxStackable())
				return true;
		}
	}
	return false;
}

int InventoryMatrix::numOfItemType(ItemType* type) const
{
	// Two stored stacks of 2,000,000,000 total 4,000,000,000, which comes back as 2,147,483,647
	// instead of wrapping to a negative count.
	return int(std::clamp<int64_t>(totalOfItemType(type), INT32_MIN, INT32_MAX));
}

int64_t InventoryMatrix::totalOfItemType(ItemType* type) const
{
	if (!type)
		return 0;
	int64_t total = 0;
	for (int y = 0; y < high; ++y) {
		for (int x = 0; x < wide; ++x) {
			InventoryItems* items = getInventoryItems(x, y);
			if (items && items->getItemType() == type)
				total += items->getAmount();
		}
	}
	return total;
}

void InventoryMatrix::getIndexOfItemType(ItemType* type, int& outX, int& outY) const
{
	if (!type) {
		outX = -1;
		outY = -1;
		return;
	}
	for (int y = 0; y < high; ++y) {
		for (int x = 0; x < wide; ++x) {
			InventoryItems* items = getInventoryItems(x, y);
			if (items && items->getItemType() == type) {
				// The scan goes on after a match, so each later stack overwrites the earlier one's
				// place.
				outX = x;
				outY = y;
			}
		}
	}
}

// Returns the first stack in scan order, so with several stacks of a type it names another one
// than getIndexOfItemType does.
InventoryItems* InventoryMatrix::getAInventoryItemsForItemType(ItemType* type) const
{
	if (!type)
		return nullptr;
	for (int y = 0; y < high; ++y) {
		for (int x = 0; x < wide; ++x) {
			InventoryItems* items = getInventoryItems(x, y);
			if (items && items->getItemType() == type)
				return items;
		}
	}
	return nullptr;
}

void InventoryMatrix::deleteItem(int x, int y)
{
	InventoryItems* items = getInventoryItems(x, y);
	if (!items || items->getAmount() < 1)
		return;
	items->setAmount(items->getAmount() - 1);
	// The reset destroys the stack, and any pointer to it held by a caller dangles from here on.
	if (items->getAmount() == 0)
		slot(x, y).reset();
}

void InventoryMatrix::deleteItem(ItemType* type, bool all)
{
	if (!type)
		return;
	for (int y = 0; y < high; ++y) {
		for (int x = 0; x < wide; ++x) {
			InventoryItems* items = getInventoryItems(x, y);
			if (items && items->getItemType() == type) {
				// With all set, stacks of 5 and 3 become 4 and 2: one item goes from each, not the
				// whole stack.
				deleteItem(x, y);
				if (!all)
					return;
			}
		}
	}
}

// Brings the total of the type to n by adding or taking. When room runs out it returns false and
// keeps what it has added: from 2 towards 5 with room for two more, 4 remain.
bool InventoryMatrix::setInventoryItem(ItemType* type, int n)
{
	int64_t const current = totalOfItemType(type);
	if (current < n) {
		for (int64_t i = current; i < n; ++i) {
			if (!addItem(type))
				return false;
		}
	} else {
		// One item at a time off the first stack of the type, taken a stack's worth at a
		// go: a stored stack may hold billions. A first stack already below one item stops
		// the taking, as taking single items off it would.
		int64_t surplus = current - n;
		// With stacks of 4 and 6 and n at 3 the surplus is 7: the first stack goes whole, the
		// second gives 3 and keeps 3.
		for (int y = 0; y < high && surplus > 0; ++y) {
			for (int x = 0; x < wide && surplus > 0; ++x) {
				InventoryItems* items = getInventoryItems(x, y);
				if (!items || items->getItemType() != type)
					continue;
				if (items->getAmount() < 1)
					return true;
				int const taken = int(std::min<int64_t>(items->getAmount(), surplus));
				items->setAmount(items->getAmount() - taken);
				surplus -= taken;
				if (items->getAmount() == 0)
					slot(x, y).reset();
			}
		}
	}
	return true;
}

bool InventoryMatrix::forceSetInventoryItem(ItemType* type, int n, GameSession* game, Level* level,
	int x, int y)
{
	// No type can never be added: evicting for it would only empty the inventory.
	if (!type)
		return false;
	// At most n + 1 evictions, and none once an eviction frees nothing: a full inventory
	// of what cannot be evicted would otherwise be searched n times over.
	int64_t evictions = 0;
	bool result = setInventoryItem(type, n);
	// The sum is formed in 64 bits because n + 1 would overflow at the largest int. Each retry
	// counts the total afresh, so it continues from what earlier tries placed.
	while (!result && evictions < int64_t(n) + 1) {
		if (!removeLeastDesirableSlot(game, level, x, y, type))
			break;
		++evictions;
		result = setInventoryItem(type, n);
	}
	return result;
}

void InventoryMatrix::swapInventoryItems(int x1, int y1, int x2, int y2)
{
	if (!validIndex(x1, y1) || !validIndex(x2, y2))
		return;
	// Swaps the owning pointers, so a stack moves into an empty slot the same way, and two stacks
	// of one type trade places without merging.
	std::swap(slot(x1, y1), slot(x2, y2));
}

void InventoryMatrix::dropItem(int x, int y, GameSession* game, Level* level, int px, int py)
{
	InventoryItems* items = getInventoryItems(x, y);
	if (!items || !level)
		return;
	PickUpManager* pickUps = game ? game->getPickUpManager() : nullptr;
	if (pickUps && items->getItemType()) {
		// Preset to the drop point, which holds if the search leaves them alone.
		int outX = px;
		int outY = py;
		pickUps->getGoodDropPos(level, px, py, kDropBoxWidth, kDropBoxHeight, outX, outY);
		pickUps->createItem(items->getItemType()->getName(), level->getFilename(), outX, outY,
			true);
	}
	// Comes last, since it may destroy the stack whose type was just read. With a level but no
	// pick-up manager the item still leaves the slot.
	deleteItem(x, y);
}

bool InventoryMatrix::findLeastDesirable(ItemType* incoming, ItemType* spared, int& outX,
	int& outY) const
{
	// Starting at the ceiling and comparing with a strict less-than both shuts out stacks worth
	// that much and leaves ties with the first.
	int64_t best = kEvictCeiling;
	bool found = false;
	for (int y = 0; y < high; ++y) {
		for (int x = 0; x < wide; ++x) {
			InventoryItems* items = getInventoryItems(x, y);
			if (!items || items->getEquipped())
				continue;
			ItemType* type = items->getItemType();
			if (!type || !type->isDropable() || type == incoming || (spared && type == spared))
				continue;
			// A stack of 3 at value 50 is worth 150 and outlasts a single item of value 120. The
			// product is 64 bits wide, as stored amounts may be huge.
			int64_t worth = int64_t(type->getValue()) * items->getAmount();
			if (worth < best) {
				best = worth;
				outX = x;
				outY = y;
				found = true;
			}
		}
	}
	return found;
}

bool InventoryMatrix::removeLeastDesirableSlot(GameSession* game, Level* level, int px, int py,
	ItemType* incoming)
{
	// The first search spares ointments, the second lets them go. A failure of both returns before
	// x and y, still -1, could reach the unchecked slot().
	ItemType* ointment = ItemTypes::instance()->getItemTypeFromString("ointment");
	int x = -1;
	int y = -1;
	if (!findLeastDesirable(incoming, ointment, x, y) &&
	    !findLeastDesirable(incoming, nullptr, x, y))
		return false;
	// The slot is looked up again each turn because dropItem destroys the stack with its last
	// item. Of a stack of 250, 100 are dropped and 150 deleted below.
	for (int i = 0; i < kMaxDropsPerEviction && getInventoryItems(x, y); ++i)
		dropItem(x, y, game, level, px, py);
	// Past the drops (or without a level) the rest of the stack goes without a pick-up.
	slot(x, y).reset();
	return true;
}

// Appends in scan order without clearing the vector first.
void InventoryMatrix::getEquippedItems(std::vector<ItemType*>& out) const
{
	for (int y = 0; y < high; ++y) {
		for (int x = 0; x < wide; ++x) {
			InventoryItems* items = getInventoryItems(x, y);
			if (items && items->getEquipped())
				out.push_back(items->getItemType());
		}
	}
}

void InventoryMatrix::updateCharacterNudeLayer(CharacterElement* character)
{
	if (!character)
		return;
	std::vector<ItemType*> equipped;
	getEquippedItems(equipped);
	character->updateCharacterNudeLayer(equipped);
}

// Counts stacks, not items: 20 of one thing in a slot count once. Equipped stacks, ointments,
// mission items and what cannot be dropped are left out.
int InventoryMatrix::getNumLikelySellingItems() const
{
	int count = 0;
	for (int y = 0; y < high; ++y) {
		for (int x = 0; x < wide; ++x) {
			InventoryItems* items = getInventoryItems(x, y);
			if (!items || !items->getItemType() || items->getAmount() <= 0 || items->getEquipped())
				continue;
			ItemType* type = items->getItemType();
			if (type->getName() != str("ointment") && !type->isMission() && type->isDropable())
				++count;
		}
	}
	return count;
}

int InventoryMatrix::getNumSlotsWithAtLeastOne() const
{
	int count = 0;
	for (int y = 0; y < high; ++y) {
		for (int x = 0; x < wide; ++x) {
			InventoryItems* items = getInventoryItems(x, y);
			if (items && items->getAmount() >= 1)
				++count;
		}
	}
	return count;
}

void InventoryMatrix::readBinary(OvGUI::BinaryFile& file, int)
{
	// The count is checked against the bytes left before the loop trusts it: at 21 bytes for the
	// shortest record, 10 records need at least 210. Records are laid over what the grid already
	// holds, so slots they do not name keep their stacks.
	int32_t count = file.readInt();
	if (file.isDamaged() || !file.countFits(count, kMinRecordBytes))
		return;
	for (int32_t i = 0; i < count; ++i) {
		int x = file.readInt();
		int y = file.readInt();
		str name = file.readString();
		int amount = file.readInt();
		bool equipped = file.readBoolean();
		// Checked once the whole record is read and before any of it is used. Records stored
		// earlier stay.
		if (file.isDamaged())
			return;
		ItemType* type = ItemTypes::instance()->getItemTypeFromString(name);
		// An empty stack would be an item that is not there: it would fill a slot, count
		// as a sale and be evicted for nothing.
		if (!validIndex(x, y) || !type || amount < 1)
			continue;
		auto items = std::make_unique<InventoryItems>();
		items->setItemType(type);
		// The amount is not held to the type's stack limit. addItem merely treats a larger stack
		// as full.
		items->setAmount(amount);
		items->setEquipped(equipped);
		slot(x, y) = std::move(items);
	}
}

void InventoryMatrix::writeBinary(OvGUI::BinaryFile& file, int)
{
	// The count stands ahead of the records, so the slots are scanned twice. Both scans must use
	// the same test, or the reader would lose its place.
	int32_t count = 0;
	for (int y = 0; y < high; ++y) {
		for (int x = 0; x < wide; ++x) {
			if (getInventoryItems(x, y))
				++count;
		}
	}
	file.writeInt(count);
	for (int y = 0; y < high; ++y) {
		for (int x = 0; x < wide; ++x) {
			InventoryItems* items = getInventoryItems(x, y);
			if (!items)
				continue;
			file.writeInt(x);
			file.writeInt(y);
			file.writeString(items->getItemType() ? items->getItemType()->getName() : str());
			file.writeInt(items->getAmount());
			file.writeBoolean(items->getEquipped());
		}
	}
}
