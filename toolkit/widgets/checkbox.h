#pragma once

#include "base/str.h"
#include "toolkit/widgets/button.h"
#include "toolkit/core/listener.h"

namespace OvGUI {

class ImageMapCellPair;

// A box with a check mark and a label in the window's font. It is its own button listener:
// a click flips the selected flag first and then tells the check box's own listener, so the
// owner already sees the new value. Presses and repeats are passed on; drags are not.
// Its size follows the label and the box every update.
class CheckBox : public Button, public Listener {
public:
	// Pixels between the box and the label.
	static constexpr int kGap = 4;

	CheckBox();
	~CheckBox() override;

	void updateSelf() override;
	void draw() override;
	// The check box's own listener; the button's listener stays the check box itself.
	void setListener(Listener* l) override { ownListener = l; }

	void buttonReleased(Button* b) override;
	void buttonPressed(Button* b) override;
	void buttonRepeat(Button* b) override;

	bool getSelected() const { return selected; }
	// Never calls the listener.
	void setSelected(bool s) { selected = s; }
	void setText(str t) { text = t; }
	str getText() const { return text; }
	Listener* getOwnListener() const { return ownListener; }

private:
	// "gui_checkbox_up" when up, "gui_checkbox_over" in every other state.
	ImageMapCellPair* currentBox() const;

	// Not owned: cells and maps of the image map registry.
	ImageMapCellPair* boxUp = nullptr;
	ImageMapCellPair* boxOver = nullptr;
	ImageMapCellPair* checkMark = nullptr;
	float textR;
	float textG;
	float textB;
	float textA;
	bool selected = false;
	Listener* ownListener = nullptr; // not owned
	str text;
};

} // namespace OvGUI
