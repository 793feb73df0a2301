#pragma once

#include "toolkit/core/window.h"

namespace OvGUI {

class Font;
class ImageMap;
class ImageMapCellPair;
class Listener;

// The toolkit's clickable window: turns the mouse messages of the window tree into a button
// state and into calls on one listener. It draws nothing; the drawn kinds derive from it.
//
// Every listener call first asks the tutorial whether this button may be used, so that a
// running tutorial can hold the player to one button; a refusal skips the call but never the
// state change. Without a listener nothing is asked and nothing is called.
//
// While the left button is held in it, the window tree sends a drag message every frame;
// once the press is older than kRepeatDelay and more than kRepeatInterval of frame time has
// built up since the last repeat, a drag message with the pointer inside fires buttonRepeat.
//
// Main thread only.
class Button : public Window {
public:
	enum State { kStateUp = 0, kStateDown = 1, kStateOver = 2, kStateDisabled = 3 };

	static constexpr double kRepeatDelay = 0.5;
	static constexpr double kRepeatInterval = 0.07;

	Button() = default;
	~Button() override;

	void updateSelf() override;
	void messageMouseMove(int x, int y, int button, bool moved) override;
	void messageMouseDrag(int x, int y, int button, bool moved) override;
	void messageMouseEnter(int x, int y, int button) override;
	void messageMouseExit(int x, int y, int button) override;
	void messageMousePressed(int x, int y, int button) override;
	void messageMouseReleased(int x, int y, int button) override;
	void messageMouseReleasedOut(int x, int y, int button) override;
	void messageMouseDrop(int x, int y, int button) override;

	// A drag button stays down while the pointer leaves it with the button held (a slider's
	// handle).
	virtual void setDragButton(bool d) { dragButton = d; }
	virtual void disable();
	// Back to up, whatever the state was.
	virtual void enable();
	virtual bool isEnabled() { return state != kStateDisabled; }
	virtual int getState() { return state; }
	// Calls buttonStateChanged when the state really changes.
	virtual void setState(int s);
	virtual void buttonStateChanged() {}
	// false leaves any state but disabled alone.
	virtual void setDisabled(bool d);
	virtual void setListener(Listener* l) { listener = l; }

	// ---- cells of the drawn kinds ----
	// The cell of that name in the image maps; null when there is none.
	static ImageMapCellPair* findCell(str name);
	// Makes the cell current on its image map with the white blit colour; returns the map,
	// or null when there is nothing to draw with.
	static ImageMap* selectCell(ImageMapCellPair* cell);
	// The cell's frame size; 0 for a missing cell.
	static int cellWidth(ImageMapCellPair* cell);
	static int cellHeight(ImageMapCellPair* cell);
	// Draws the cell at natural size with its frame's top-left corner at (x, y).
	static void blitCell(ImageMapCellPair* cell, int x, int y, float alpha);

	Listener* getListener() const { return listener; }
	bool isDragButton() const { return dragButton; }
	double getRepeatTimer() const { return repeatTimer; }

protected:
	// Sets the font's colour and draws one line of text from the left at (x, y): where the
	// drawn kinds put their labels on the screen.
	virtual void drawText(Font* font, str text, int x, int y, float r, float g, float b,
		float a);
	// The window's font, or the toolkit's font 0 when none was set.
	Font* textFont();

	int state = kStateUp;
	Listener* listener = nullptr; // not owned
	double repeatTimer = 0.0;
	bool dragButton = false;

private:
	// A listener is set and the tutorial lets this button be used.
	bool allowed(bool countRefusal);
	static void requestHandCursor();
};

} // namespace OvGUI
