#pragma once

#include "toolkit/core/listener.h"
#include "toolkit/core/window.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace OvGUI {
class CheckBox;
class FancyWindow;
class GraphicButton;
class GraphicProgressBar;
class Label;
class MenuButton;
class ProgressBar;
class Scrollable;
class Slider;
class TextBox;
class TextButton;
class TextInput;
class TextLink;
class ToggleButtonGroup;
} // namespace OvGUI

// The demo program's widget gallery: one of every toolkit widget on a fancy window. The
// slider sets the music volume, the check box switches full screen, the text button and the
// graphic button move the progress bars, the toggle group, the text input and the text links
// report into a status line, the text box holds a text longer than itself and the scroll
// window a picture larger than itself.
//
// The page fills its parent. It makes and owns its children and deletes them (after taking
// them out of the tree) when it goes.
class DemoGalleryPage : public OvGUI::Window, public OvGUI::Listener {
public:
	DemoGalleryPage();
	~DemoGalleryPage() override;

	// ---- Listener ----
	void buttonReleased(OvGUI::Button* b) override;
	void textChanged(OvGUI::TextInput* t) override;
	void sliderValueChanged(OvGUI::Slider* s) override;
	void itemSelected(OvGUI::Window* w, int item) override;

	// ---- the widgets, for the demo's tests ----
	OvGUI::Slider* getSlider() const { return slider; }
	OvGUI::CheckBox* getCheckBox() const { return checkBox; }
	OvGUI::TextInput* getTextInput() const { return textInput; }
	OvGUI::TextBox* getTextBox() const { return textBox; }
	OvGUI::ToggleButtonGroup* getToggleGroup() const { return toggleGroup; }
	OvGUI::Label* getStatusLabel() const { return status; }
	OvGUI::ProgressBar* getProgressBar() const { return progressBar; }

private:
	template <typename T>
	T* own(std::unique_ptr<T> w, int x, int y);
	void setStatus(char const* what);

	std::vector<std::unique_ptr<OvGUI::Window>> ownedChildren;
	OvGUI::FancyWindow* frame = nullptr;
	OvGUI::Label* title = nullptr;
	OvGUI::TextButton* textButton = nullptr;
	OvGUI::GraphicButton* graphicButton = nullptr;
	OvGUI::ToggleButtonGroup* toggleGroup = nullptr;
	OvGUI::CheckBox* checkBox = nullptr;
	OvGUI::Slider* slider = nullptr;
	OvGUI::TextInput* textInput = nullptr;
	OvGUI::TextLink* firstLink = nullptr;
	OvGUI::TextLink* secondLink = nullptr;
	OvGUI::ProgressBar* progressBar = nullptr;
	OvGUI::GraphicProgressBar* healthBar = nullptr;
	OvGUI::TextBox* textBox = nullptr;
	OvGUI::Scrollable* scrollWindow = nullptr;
	OvGUI::Label* status = nullptr;
};
