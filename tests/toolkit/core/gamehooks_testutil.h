#pragma once

// Game hooks for the toolkit tests: they stand where the game would, answer like a plain
// 800 x 600 window (or as a test sets them), and write down every call they get.

#include "toolkit/core/gamehooks.h"
#include "toolkit/core/ovevent.h"
#include "toolkit/widgets/tooltip.h"
#include "toolkit/core/window.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tktest {

// Each call goes into calls as "name" or "name arguments" (a window by its name, an event
// by its key); a test that sets echo gets the same lines there, as "hooks:...", to see them
// in order with its own log.
class RecordingGameHooks : public OvGUI::GameHooks {
public:
	// ---- answers ----
	int width = 800;
	int height = 600;
	int depth = -1;
	bool isWindowed = true;
	std::string title = "recorded";
	// What allowButtonUse answers.
	bool allowButtons = true;

	// ---- what the toolkit asked ----
	std::vector<std::string> calls;
	std::vector<std::string>* echo = nullptr;

	int Count(std::string const& line) const
	{
		return int(std::count(calls.begin(), calls.end(), line));
	}

	int screenWidth() override { return width; }
	int screenHeight() override { return height; }
	int colourDepth() override { return depth; }
	bool windowed() override { return isWindowed; }
	str windowTitle() override { return title.c_str(); }
	void setWindowed(bool w) override
	{
		isWindowed = w;
		Add(std::string("setWindowed ") + (w ? "1" : "0"));
	}

	std::unique_ptr<OvGUI::Tooltip> makeTooltip() override
	{
		Add("makeTooltip");
		return std::make_unique<OvGUI::Tooltip>();
	}
	void managerStarting(OvGUI::Window* root) override
	{
		Add(std::string("managerStarting") + (root ? "" : " without root"));
	}
	void managerStopping() override { Add("managerStopping"); }

	void updateBeforeMouse() override { Add("updateBeforeMouse"); }
	void updateBeforeWindows() override { Add("updateBeforeWindows"); }
	void updateAfterWindows() override { Add("updateAfterWindows"); }
	void drawOverWindows() override { Add("drawOverWindows"); }
	void drawOverPointer(int w, int h) override
	{
		Add("drawOverPointer " + std::to_string(w) + "x" + std::to_string(h));
	}

	void drawLoadingGraphic(float, float, float) override { Add("drawLoadingGraphic"); }
	void loadingFinished() override { Add("loadingFinished"); }

	bool allowButtonUse(OvGUI::Button*, bool countRefusal) override
	{
		Add(std::string("allowButtonUse ") + (countRefusal ? "1" : "0"));
		return allowButtons;
	}
	void buttonUsed(OvGUI::Button*) override { Add("buttonUsed"); }
	void globalEvent(OvGUI::OvEvent& e) override
	{
		Add("globalEvent " + std::to_string(e.key));
	}
	void logoScreensMouseReleased(OvGUI::Window* w) override
	{
		Add(std::string("logoScreensMouseReleased ") + w->getName().c_str());
	}
	void optionsWindowDisplaySwitched(OvGUI::Window* w) override
	{
		Add(std::string("optionsWindowDisplaySwitched ") + w->getName().c_str());
	}

private:
	void Add(std::string line)
	{
		if (echo)
			echo->push_back("hooks:" + line);
		calls.push_back(std::move(line));
	}
};

} // namespace tktest
