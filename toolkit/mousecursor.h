#pragma once

namespace OvGUI {

// STAND-IN until the cursor pictures of the image maps exist: keeps the cursor type (0
// arrow, 1 hand, 2 caret, 3 talk, 4 melee, 5 ranged), the opacity and the position that the
// manager and the windows set every frame, and draws a small arrow made of triangles with
// its tip on the pointer.
class MouseCursor {
public:
	MouseCursor() = default;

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
	void update() {}
	void draw();

private:
	int type = 0;
	bool visible = true;
	float opacity = 1.0f;
	int x = 0;
	int y = 0;
};

} // namespace OvGUI
