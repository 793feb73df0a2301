#pragma once

#include "base/str.h"

#include <memory>
#include <vector>

class MouseOverTag;
class TTextGraphic;

namespace OvGUI {
class ChunkedImage;
}

// A text box laid over a comic page: laid out once, black, in font 0, drawn from its top-left
// without clipping. Page coordinates.
struct ComicText {
	ComicText(str text, int x1, int y1, int x2, int y2);
	~ComicText();

	std::unique_ptr<TTextGraphic> textGraphic;
	int x1, y1, x2, y2;
};

// A hot spot of a comic page: while the mouse rests in [x1, x2) x [y1, y2) the caption shows
// at (tagX, tagY). Page coordinates.
struct ComicMouseOver {
	str text;
	int x1, y1, x2, y2;
	int tagX, tagY;

	bool contains(int x, int y) const { return x1 <= x && x < x2 && y1 <= y && y < y2; }
};

// One comic page: a chunked picture from the graphics folder, its text boxes and hot spots.
class Comic {
public:
	// A picture that cannot be loaded draws nothing; texts and hot spots still work.
	explicit Comic(str imageName);
	~Comic();
	Comic(Comic const&) = delete;
	Comic& operator=(Comic const&) = delete;

	// Scripts may pass any place; places are kept within kPlaceLimit of the page's corner, so
	// that a page drawn anywhere on the screen, and a box's size, stay in int.
	static constexpr int kPlaceLimit = 1 << 20;

	void addText(str text, int x1, int y1, int x2, int y2);
	void addMouseOver(str text, int x1, int y1, int x2, int y2, int tagX, int tagY);
	// The page with its top-left at (x, y) on the screen; the caption of the active hot spot
	// through tag.
	void draw(int x, int y, MouseOverTag* tag);
	// The mouse at (x, y) in page coordinates; over a child window (the next button) no hot
	// spot is active. Later hot spots win where they overlap.
	void messageMousePos(int x, int y, bool overChild);

	int getActiveMouseOver() const { return activeMouseOver; }
	size_t getTextCount() const { return texts.size(); }
	size_t getMouseOverCount() const { return mouseOvers.size(); }
	ComicText const* getText(size_t i) const { return i < texts.size() ? texts[i].get() : nullptr; }
	ComicMouseOver const* getMouseOver(size_t i) const
	{
		return i < mouseOvers.size() ? mouseOvers[i].get() : nullptr;
	}
	OvGUI::ChunkedImage* getImage() const { return image.get(); }
	str getImageName() const { return imageName; }

private:
	str imageName;
	std::unique_ptr<OvGUI::ChunkedImage> image;
	int activeMouseOver = -1;
	std::vector<std::unique_ptr<ComicText>> texts;
	std::vector<std::unique_ptr<ComicMouseOver>> mouseOvers;
};
