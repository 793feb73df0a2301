#pragma once

#include "base/str.h"
#include "toolkit/widgets/button.h"

namespace OvGUI {

// A button drawn as a filled rectangle with a double edge and a label in the window's font,
// each in a colour of its state (rows of a player list). With auto size on it is as wide as
// its text followed by "-", plus 20 pixels, and one font height high.
class MenuButton : public Button {
public:
	struct Rgba {
		float r, g, b, a;
	};

	MenuButton();
	~MenuButton() override;

	void draw() override;

	void setUpBackColour(float r, float g, float b, float a) { back[kStateUp] = {r, g, b, a}; }
	void setUpEdgeColour(float r, float g, float b, float a) { edge[kStateUp] = {r, g, b, a}; }
	void setUpTextColour(float r, float g, float b, float a) { textCol[kStateUp] = {r, g, b, a}; }
	void setDownBackColour(float r, float g, float b, float a) { back[kStateDown] = {r, g, b, a}; }
	void setDownEdgeColour(float r, float g, float b, float a) { edge[kStateDown] = {r, g, b, a}; }
	void setDownTextColour(float r, float g, float b, float a)
	{
		textCol[kStateDown] = {r, g, b, a};
	}
	void setOverBackColour(float r, float g, float b, float a) { back[kStateOver] = {r, g, b, a}; }
	void setOverEdgeColour(float r, float g, float b, float a) { edge[kStateOver] = {r, g, b, a}; }
	void setOverTextColour(float r, float g, float b, float a)
	{
		textCol[kStateOver] = {r, g, b, a};
	}
	void setAutoSize(bool on) { autoSize = on; }
	void setLeftAlign(bool on) { leftAlign = on; }

	// Stores the text and sizes the button to it when auto size is on.
	void setText(str t);
	str getText() const { return text; }
	// Width of the text followed by the suffix "-", plus 20.
	int getNaturalButtonWidth();
	void calcAutoSize();

	// The colours a state draws with; all zeros for a state outside 0..3.
	Rgba getBackColour(int s) const;
	Rgba getEdgeColour(int s) const;
	Rgba getTextColour(int s) const;

private:
	str text;
	bool autoSize = true;
	bool leftAlign = true;
	str suffix = "-";
	Rgba back[4];
	Rgba edge[4];
	Rgba textCol[4];
};

} // namespace OvGUI
