#pragma once

#include "toolkit/core/window.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class TSound;

// A window that fills itself in one colour at its opacity.
class ColourPanel : public OvGUI::Window {
public:
	ColourPanel(double r, double g, double b) : r(r), g(g), b(b) {}

	void draw() override;

private:
	double r;
	double g;
	double b;
};

// The developer's demo screen ("developerdemos"): a backdrop colour and one visible page at a
// time, chosen by typing its number (1 is the first page). Every mouse press on it plays the
// click sound. Typing G (or g) starts a game session through the hook the start-up sets.
// The game never shows it by itself: the start-up opens it in place of the logo screens only
// when the developer setting kDeveloperSetting is on. Pages given to addPage stay owned by the
// caller; addDemoPages makes and owns the developer pages.
class DemoScreen : public ColourPanel {
public:
	// The configuration key (settings file, or "--demoscreen" on the command line) that opens
	// this screen at start-up.
	static constexpr char kDeveloperSetting[] = "demoscreen";
	static constexpr char kWindowName[] = "developerdemos";

	DemoScreen();
	~DemoScreen() override;

	// Makes every developer demo page, in the order of their number keys.
	void addDemoPages();

	// The first page added is the one shown.
	void addPage(OvGUI::Window* page);
	void showPage(size_t index);
	size_t getPageCount() const { return pages.size(); }
	// What the start key does; nothing while unset.
	void setStartSession(std::function<void()> start) { startSession = std::move(start); }

	void messageCallback(OvGUI::OvEvent& e) override;
	void messageMousePressed(int x, int y, int button) override;

	// Lets go of the click sound before the sound manager goes.
	void releaseSounds();

private:
	std::vector<OvGUI::Window*> pages;
	std::vector<std::unique_ptr<OvGUI::Window>> ownedPages;
	std::shared_ptr<TSound> click;
	std::function<void()> startSession;
};
