/*
 * Moves a picture between points and levels and keeps its sprite in step. setImageMapCell builds
 * the sprite, setPos and setLevel store the point, and update passes point and angle on. Until a
 * cell is set there is no sprite, and update and draw do nothing.
 */
#include "game/story/scriptelement.h"

#include <cmath>

#include "game/levels/elementengine.h"
#include "game/levels/level.h"
#include "game/levels/quadtree.h"
#include "game/story/scriptelementmanager.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/pictures/sprite.h"

ScriptElement::ScriptElement(OvGUI::Window* window) : window(window) {}

ScriptElement::~ScriptElement()
{
	if (manager)
		manager->forgetScriptElement(this);
}

void ScriptElement::setPos(OvGUI::Vector2d p)
{
	if (p.x != pos.x || p.y != pos.y) {
		pos = p;
		putInRightQuad();
	}
	if (sprite)
		sprite->setPos(pos);
}

void ScriptElement::setLevel(Level* l, int layer, OvGUI::Vector2d p)
{
	if (l == level) {
		setPos(p);
		return;
	}
	level = l;
	pos = p;
	// Must come before addElement, so that the element is never filed in two quadtrees at once.
	ElementEngine::leaveQuadtree(this);
	// A level that refuses the element (a layer it lacks, a point outside its square)
	// leaves it in none, still the manager's.
	if (level && !level->getElementEngine()->addElement(this, layer))
		level = nullptr;
	if (sprite)
		sprite->setPos(pos);
}

void ScriptElement::setImageMapCell(str cell)
{
	OvGUI::ImageMapCellPair* pair = OvGUI::ImageMaps::instance()->getCell(cell);
	sprite = std::make_unique<OvGUI::Sprite>(window);
	sprite->setNaturalSize();
	OvGUI::ImageMap* map = pair ? pair->getImageMap() : nullptr;
	if (map) {
		sprite->setImageMap(map);
		sprite->setCell(pair->getCellIndex());
		pair->setCell();
		width = map->getCellWidth();
		height = map->getCellHeight();
		// Half the diagonal: a 30 by 40 cell gives sqrt(900 + 1600) / 2 = 25, enough to cover the
		// cell at any drawing angle.
		radius = std::sqrt(width * width + height * height) / 2;
	} else {
		// Shows nothing.
		sprite->setCell(-1);
	}
	sprite->setPos(pos);
}

void ScriptElement::update()
{
	if (!sprite)
		return;
	sprite->update();
	sprite->setPos(pos);
	sprite->setAngle(angle);
}

void ScriptElement::draw(OvGUI::Window*)
{
	if (sprite)
		sprite->draw();
}
