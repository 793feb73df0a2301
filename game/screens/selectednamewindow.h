#pragma once

#include <memory>

#include "base/str.h"
#include "toolkit/core/window.h"

class TTextGraphic;

// The name of the item selected in the inventory, centred in a 250 x 40 box at a fixed place
// of the parent window. It never takes the mouse.
class SelectedNameWindow : public OvGUI::Window {
public:
	SelectedNameWindow();
	~SelectedNameWindow() override;

	bool contains(double x, double y) override;
	bool contains(int x, int y) override;

	// A changed name is rendered once; an empty one removes the shown name.
	void setText(str text);
	str getText() const { return name; }
	bool hasRendering() const { return rendered != nullptr; }

	void updateSelf() override;
	void draw() override;

private:
	str name;
	std::unique_ptr<TTextGraphic> rendered;
};
