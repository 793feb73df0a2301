#pragma once

// The layout steps every framed dialog of the game repeats: a dialog of a fixed pixel size
// centred on the screen, and children at pixel offsets from the edges the alignment codes
// choose.

#include "base/str.h"
#include "toolkit/window.h"

namespace screens {

// name, w x h pixels, centred both ways; built hidden and inactive, and a press on it does
// not move it to the top.
inline void setUpDialog(OvGUI::Window* dialog, str name, int w, int h)
{
	dialog->setName(name);
	dialog->setUseVirtCoordPos(false, false);
	dialog->setUseVirtCoordDim(false, false);
	dialog->setPixSize(w, h);
	dialog->setAlign(OvGUI::Window::kAlignCentre, OvGUI::Window::kAlignMiddle);
	dialog->setMouseMoveToTop(false);
	dialog->setAlwaysActive(false);
	dialog->setVisible(false);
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
