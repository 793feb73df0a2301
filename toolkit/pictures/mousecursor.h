#pragma once

#include <array>
#include <memory>

#include "toolkit/pictures/cursordef.h"

namespace OvGUI {

// The software mouse pointer, drawn above everything at the pointer position. Windows under
// the pointer choose its picture every frame (the manager resets it to the arrow first):
//   0 arrow "gui_arrow_cursor" hot spot (1, 1)     3 talk "gui_talk_cursor" (3, 6)
//   1 hand "gui_hand_cursor" (15, 3)               4 melee "gui_melee_cursor" (2, 3)
//   2 caret "gui_carret_cursor" (7, 6)             5 ranged "gui_ranged_cursor" (5, 4)
// The pictures are looked up in the image maps when the cursor is made.
//
// The system pointer is normally hidden. When the chosen picture is missing from the image
// maps, the system pointer is shown instead, so the player never loses the pointer; it is
// hidden again as soon as a picture can be drawn.
class MouseCursor {
public:
	static constexpr int kTypeCount = 6;

	MouseCursor();
	~MouseCursor();
	MouseCursor(MouseCursor const&) = delete;
	MouseCursor& operator=(MouseCursor const&) = delete;

	// A type outside 0..5 shows the arrow.
	void setCursorType(int t) { type = t; }
	int getCursorType() const { return type; }
	void setOpacity(float o) { opacity = o; }
	float getOpacity() const { return opacity; }
	void setPos(int px, int py)
	{
		x = px;
		y = py;
	}
	int getX() const { return x; }
	int getY() const { return y; }
	void setVisible(bool v) { visible = v; }
	bool isVisible() const { return visible; }
	void update() {}
	void draw();

	CursorDef const* getCursorDef(int t) const;
	// Whether the cursor has asked the platform to show the system pointer.
	bool isSystemPointerShown() const { return systemPointerShown; }

private:
	void showSystemPointer(bool show);

	std::array<std::unique_ptr<CursorDef>, kTypeCount> defs;
	int type = 0;
	bool visible = true;
	float opacity = 1.0f;
	int x = 0;
	int y = 0;
	bool systemPointerShown = false;
};

} // namespace OvGUI
