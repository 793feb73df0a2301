#pragma once

#include "base/str.h"
#include "toolkit/core/window.h"

#include <memory>
#include <vector>

namespace OvGUI {
class Label;
}

// The demo program's dialog page: lists the framework's demo dialogs with the letter that
// opens each (its first letter), opens the one typed modally over the game, and shows what
// the last one closed with. A dialog that ends with the program's quit ends the program.
//
// The page fills its parent. It makes and owns its labels and deletes them (after taking them
// out of the tree) when it goes.
class DemoDialogsPage : public OvGUI::Window {
public:
	DemoDialogsPage();
	~DemoDialogsPage() override;

	void messageCallback(OvGUI::OvEvent& e) override;

	// The dialog name that the typed character opens, or nullptr.
	static char const* dialogForCharacter(char c);
	str getLastResult() const { return lastResult; }

private:
	void addLabel(std::unique_ptr<OvGUI::Label> label, int x, int y);

	std::vector<std::unique_ptr<OvGUI::Label>> labels;
	OvGUI::Label* resultLabel = nullptr;
	str lastResult;
};
