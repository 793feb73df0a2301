#pragma once

#include "toolkit/core/window.h"

#include <memory>
#include <vector>

namespace OvGUI {
class Sprite;
}

// The demo program's picture page: a grid of image-map cells (each fitted into a small box), two cells as graphic windows, running animations on sprites (one
// turned and mirrored with a highlight), the six toolkit fonts with a sample line each, and
// six button-sized areas that each switch the drawn mouse pointer to one of its six pictures
// while the pointer is over them.
//
// The page fills its parent. It makes and owns its children and deletes them (after taking
// them out of the tree) when it goes.
class DemoPicturesPage : public OvGUI::Window {
public:
	DemoPicturesPage();
	~DemoPicturesPage() override;

	void updateSelf() override;
	void draw() override;

	// The areas that switch the pointer, by cursor type (0 to 5).
	OvGUI::Window* getCursorArea(int type) const;
	size_t getGridCellCount() const { return gridSprites.size(); }

private:
	std::vector<std::unique_ptr<OvGUI::Window>> ownedChildren;
	std::vector<OvGUI::Window*> cursorAreas;
	std::vector<std::unique_ptr<OvGUI::Sprite>> gridSprites;
	std::vector<std::unique_ptr<OvGUI::Sprite>> animatedSprites;
	std::unique_ptr<OvGUI::Sprite> highlighted;
};
