#pragma once

class GameWindow;

// The comic pages that story scripts build for the session, whether one is showing, and the
// colours to fade through into and out of the comics (each fade takes 0.5 s). The pages
// themselves (pictures, text boxes, hot spots and the caption tag) come with the comics'
// script functions; until then no page exists and no comic shows.
class ComicManager {
public:
	static constexpr double kFadeTime = 0.5;

	explicit ComicManager(GameWindow* game) : game(game) {}
	~ComicManager() = default;
	ComicManager(ComicManager const&) = delete;
	ComicManager& operator=(ComicManager const&) = delete;

	bool showingComic() const { return !finished; }
	bool getFadeFrom() const { return fadeFrom; }
	double getFadeFromTime() const { return kFadeTime; }
	float getFadeFromR() const { return fadeFromColour[0]; }
	float getFadeFromG() const { return fadeFromColour[1]; }
	float getFadeFromB() const { return fadeFromColour[2]; }
	bool getFadeTo() const { return fadeTo; }
	double getFadeToTime() const { return kFadeTime; }
	float getFadeToR() const { return fadeToColour[0]; }
	float getFadeToG() const { return fadeToColour[1]; }
	float getFadeToB() const { return fadeToColour[2]; }
	// What setComicFadeFrom and setComicFadeTo do.
	void setFadeFrom(float r, float g, float b);
	void setFadeTo(float r, float g, float b);
	void update() {}

private:
	GameWindow* game; // not owned: the session
	bool finished = true;
	bool fadeFrom = false;
	float fadeFromColour[3] = {0, 0, 0};
	bool fadeTo = false;
	float fadeToColour[3] = {0, 0, 0};
};
