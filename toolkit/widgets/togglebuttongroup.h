#pragma once

#include <memory>
#include <vector>

#include "toolkit/core/listener.h"
#include "toolkit/core/window.h"

namespace OvGUI {

class Button;

// A radio group: owns its buttons (also its children), keeps the selected one held down and
// tells its listener when the user picks another with itemSelected(group, index).
//
// The group listens to all its buttons. Between frames a selected button may show another
// state (its own release handling makes it "over"), but every update holds it down again.
class ToggleButtonGroup : public Window, public Listener {
public:
	ToggleButtonGroup() = default;
	~ToggleButtonGroup() override;

	void updateSelf() override;
	void draw() override;
	void buttonReleased(Button* b) override;

	// Takes ownership. The first button becomes the selection (without a listener call).
	void addButton(std::unique_ptr<Button> b);
	int getNumButtons() const { return static_cast<int>(buttons.size()); }
	// Null outside 0..count-1.
	Button* getButton(int i) const;
	// -1 when b is not in the group.
	int getButtonIndex(Button* b) const;
	int getSelectedIndex() const { return selectedIndex; }
	Button* getSelectedButton() const { return getButton(selectedIndex); }
	// Clamped into the group (-1 selects the first button); -1 for an empty group. Every
	// button goes up; the listener is not called.
	void setSelectedIndex(int i);
	// Nothing happens for a button outside the group.
	void setSelectedButton(Button* b);
	void setListener(Listener* l) { listener = l; }
	// Sizes the group from its origin to the farthest right and bottom edge of its buttons.
	void setFitSize();
	// Removes and deletes every button.
	void clear();

private:
	std::vector<std::unique_ptr<Button>> buttons;
	int selectedIndex = -1;
	Listener* listener = nullptr; // not owned
};

} // namespace OvGUI
