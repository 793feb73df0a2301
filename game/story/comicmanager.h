#pragma once

#include "base/str.h"
#include "game/levels/scriptquota.h"

#include <deque>
#include <memory>

class Comic;
class StorySession;
class MouseOverTag;
struct lua_State;

// The comic pages that story scripts build for the session, whether one is showing, and the
// colours to fade through into and out of the comics (each fade takes 0.5 s). The front page
// is the one shown; the comic window pages through them and hides itself after the last,
// which deletes them all. The fade requests stay set for every later comic of the session.
//
// Scripts keep at most kMaxPages pages of at most kMaxPageParts texts and kMaxPageParts hot
// spots each (ScriptQuota): past it "createComic" makes nothing and returns -1, "addText"
// and "addMouseOver" add nothing.
//
// Main thread only.
class ComicManager {
public:
	static constexpr double kFadeTime = 0.5;
	static constexpr size_t kMaxPages = 50;
	static constexpr size_t kMaxPageParts = 50;

	explicit ComicManager(StorySession* game);
	~ComicManager();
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

	// A new last page; returns its index.
	int createComic(str imageName);
	// The front page, or null.
	Comic* getActiveComic() const;
	// Null for an index that names no page.
	Comic* getComicByIndex(int index) const;
	int getComicCount() const { return int(comics.size()); }
	// The front page at (x, y) on the screen.
	void draw(int x, int y);
	// The mouse at (x, y) relative to the page's top-left.
	void messageMousePos(int x, int y, bool overChild);
	// The next page; the last one stays (and is still drawn) until clearComics, but the
	// comic is finished.
	void nextComic();
	void clearComics();
	MouseOverTag* getMouseOverTag() const { return mouseOverTag.get(); }

	// ---- script functions ----
	int luaCreateComic(lua_State* L);
	int luaAddText(lua_State* L);
	int luaAddMouseOver(lua_State* L);
	int luaIsComicShowing(lua_State* L);
	int luaSetComicFadeFrom(lua_State* L);
	int luaSetComicFadeTo(lua_State* L);

private:
	[[maybe_unused]] StorySession* game; // not owned: the session
	std::deque<std::unique_ptr<Comic>> comics;
	bool finished = true;
	bool fadeFrom = false;
	float fadeFromColour[3] = {0, 0, 0};
	bool fadeTo = false;
	float fadeToColour[3] = {0, 0, 0};
	std::unique_ptr<MouseOverTag> mouseOverTag;
	ScriptQuota pageQuota{"comic pages", kMaxPages};
	ScriptQuota textQuota{"texts on one comic page", kMaxPageParts};
	ScriptQuota mouseOverQuota{"hot spots on one comic page", kMaxPageParts};
};
