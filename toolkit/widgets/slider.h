#pragma once

#include "toolkit/core/listener.h"
#include "toolkit/core/window.h"

#include <memory>

namespace OvGUI {

class GraphicButton;
class ImageMapCellPair;

// A horizontal slider with a value in 0..1: a track of three image-map cells ("gui_slider_left",
// "_middle", "_right") and a handle, a graphic button child ("gui_slider_button_*") that is a
// drag button. The owner hears of every change of the value, whatever its origin, once, at the
// next update, through sliderValueChanged.
//
// Pressing on the track centres the handle under the pointer and it follows while held;
// grabbing the handle keeps the grabbed point under the pointer, and straying more than 1000
// pixels above or below puts the value back to what it was at the press.
//
// Handle positions are pixels in the slider: value 0 puts the handle's left edge at the left
// pad (-2), value 1 its right edge the right pad (-3) inside the slider's right edge. A slider
// no wider than its handle has no room to slide: the pointer then always gives the value 0.
class Slider : public Window, public Listener {
public:
	static constexpr int kLeftPad = -2;
	static constexpr int kRightPad = -3;
	// Further above or below the slider than this, a grabbed handle goes back.
	static constexpr int kStrayDistance = 1000;

	Slider();
	~Slider() override;

	void updateSelf() override;
	void draw() override;
	void messageMouseDrag(int x, int y, int button, bool moved) override;

	void buttonPressed(Button* b) override;
	void buttonDragged(int x, int y, Button* b) override;

	// Clamped to 0..1; the listener hears of it at the next update.
	void setSliderValue(double v);
	double getSliderValue() const { return value; }
	void setListener(Listener* l) { listener = l; }

	// The handle position for value 1.
	int getRightWithPad();
	// The value for a handle position, not clamped (0 when the slider has no room to slide).
	double buttonPosToValue(int x);

	GraphicButton* getHandle() const { return handle.get(); }
	double getReportedValue() const { return reportedValue; }

private:
	std::unique_ptr<GraphicButton> handle;
	// Not owned: cells and maps of the image map registry.
	ImageMapCellPair* leftCell = nullptr;
	ImageMapCellPair* middleCell = nullptr;
	ImageMapCellPair* rightCell = nullptr;
	int grabOffsetX = 0;
	int grabOffsetY = 0;
	double valueAtPress = 0.0;
	int leftPad = kLeftPad;
	int rightPad = kRightPad;
	double value = 0.5;
	double reportedValue = 0.5;
	Listener* listener = nullptr; // not owned
};

} // namespace OvGUI
