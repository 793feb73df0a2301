#pragma once

// The layout steps every framed dialog of the game repeats: a dialog of a fixed pixel size
// centred on the screen, and children at pixel offsets from the edges the alignment codes
// choose.

#include "base/str.h"
#include "toolkit/core/window.h"

namespace screens {

// name, w x h pixels, centred both ways; not always active, and a press on it does not move
// it to the top.
inline void setUpCentredWindow(OvGUI::Window* window, str name, int w, int h)
{
	window->setName(name);
	window->setUseVirtCoordPos(false, false);
	window->setUseVirtCoordDim(false, false);
	window->setPixSize(w, h);
	window->setAlign(OvGUI::Window::kAlignCentre, OvGUI::Window::kAlignMiddle);
	window->setMouseMoveToTop(false);
	window->setAlwaysActive(false);
}

// A centred window as above, built hidden.
inline void setUpDialog(OvGUI::Window* dialog, str name, int w, int h)
{
	setUpCentredWindow(dialog, name, w, h);
	dialog->setVisible(false);
}

// One sprite unit per pixel of a w x h window, (0, 0) on its top-left corner.
inline void setPixelSprites(OvGUI::Window* window, int w, int h)
{
	window->setSpriteLeft(0);
	window->setSpriteTop(0);
	window->setSpriteRight(w);
	window->setSpriteBottom(h);
}

// Adds child to parent at (x, y) from the edges given by the alignment codes (a centred
// axis ignores its offset); w or h of 0 leaves the child's own size.
inline void placeChild(OvGUI::Window* parent, OvGUI::Window* child, int w, int h, int x, int y,
	int alignH, int alignV)
{
	child->setUseVirtCoordPos(false, false);
	child->setUseVirtCoordDim(false, false);
	if (w > 0 && h > 0)
		child->setPixSize(w, h);
	child->setPixAlPos(x, y);
	child->setAlign(alignH, alignV);
	parent->addWindow(child);
}

} // namespace screens
