#pragma once

namespace OvGUI {

class Animation;
class Button;
class Slider;
class TextInput;
class Window;

// The callbacks through which widgets tell their owner what happened. Every operation is
// empty here; owners override those they care about. Widgets hold a plain, non-owning
// pointer to their listener.
class Listener {
public:
	Listener() = default;
	virtual ~Listener();

	virtual void buttonPressed(Button*) {}
	// A release over the button after a press on it: the click.
	virtual void buttonReleased(Button*) {}
	virtual void buttonRepeat(Button*) {}
	// x, y in the button's parent coordinates.
	virtual void buttonDragged(int /*x*/, int /*y*/, Button*) {}
	virtual void textChanged(TextInput*) {}
	virtual void sliderValueChanged(Slider*) {}
	virtual void itemSelected(Window*, int /*item*/) {}
	virtual void animationDone(Animation*) {}
};

} // namespace OvGUI
