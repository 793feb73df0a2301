#include "game/economy/pickupmanager.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/levels/element.h"
#include "game/levels/elementengine.h"
#include "game/levels/level.h"
#include "toolkit/utils.h"
#include "toolkit/vector2d.h"

namespace {

constexpr int kCandidates = 10;
constexpr double kNoneNear = 100000000.0;

} // namespace

PickUpManager::PickUpManager(GameWindow* game) : game(game) {}

PickUpManager::~PickUpManager() = default;

void PickUpManager::setNamed(str refName, PickUpElement* pickUp)
{
	if (pickUp)
		named[refName] = pickUp;
}

bool PickUpManager::elementExists(str refName) const
{
	return named.find(refName) != named.end();
}

PickUpElement* PickUpManager::get(str refName) const
{
	auto it = named.find(refName);
	return it == named.end() ? nullptr : it->second;
}

void PickUpManager::removeElement(PickUpElement* pickUp)
{
	for (auto it = named.begin(); it != named.end(); ++it) {
		if (it->second == pickUp) {
			named.erase(it);
			return;
		}
	}
}

void PickUpManager::getGoodDropPos(Level* level, int x, int y, double w, double h, int& outX,
	int& outY)
{
	outX = x;
	outY = y;
	ElementEngine* engine = level ? level->getElementEngine() : nullptr;
	if (!engine)
		return;
	std::vector<Element*> near;
	engine->getElementsAtAllLayers(OvGUI::Vector2d(x, y), std::max(w, h) / 2, false, near);
	double best = -1.0;
	OvGUI::Vector2d const corners[5] = {{0, 0}, {-3, -3}, {3, -3}, {-3, 3}, {3, 3}};
	for (int i = 0; i < kCandidates; ++i) {
		double cx = x + OvGUI::randomDouble(-w / 2, w / 2);
		double cy = y + OvGUI::randomDouble(-h / 2, h / 2);
		OvGUI::Vector2d candidate(cx, cy);
		double nearest = kNoneNear;
		bool rejected = false;
		for (Element* e : near) {
			if (!e)
				continue;
			if (e->getElementType() == kElementPickUp) {
				nearest = std::min(nearest, (candidate - e->getPos()).getR());
				continue;
			}
			for (OvGUI::Vector2d const& corner : corners) {
				OvGUI::Vector2d point = candidate + corner;
				if (e->pointInIntersectionArea(point)) {
					rejected = true;
					break;
				}
			}
			if (rejected)
				break;
		}
		if (!rejected && nearest > best) {
			outX = OvGUI::roundToInt(cx);
			outY = OvGUI::roundToInt(cy);
			best = nearest;
		}
	}
}

void PickUpManager::createItem(str itemType, str levelName, int x, int y, bool falling)
{
	DropRequest drop;
	drop.itemType = itemType;
	recordDrop(drop, levelName, x, y, falling);
}

void PickUpManager::createMoney(int amount, str levelName, int x, int y, bool falling)
{
	DropRequest drop;
	drop.money = amount;
	recordDrop(drop, levelName, x, y, falling);
}

void PickUpManager::recordDrop(DropRequest drop, str levelName, int x, int y, bool falling)
{
	drop.levelName = levelName;
	drop.x = x;
	drop.y = y;
	drop.falling = falling;
	dropRequests.push_back(drop);
}
