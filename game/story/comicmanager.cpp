/*
 * Keeps the session's comic pages as a queue and gives scripts the functions that build them. A
 * script creates a page, then uses the returned index to add texts and hot spots; drawing and
 * mouse messages go to the front page only. The pages share one MouseOverTag, handed to the front
 * page when it draws. The finished flag is separate from the queue, because the last page stays in
 * it after nextComic has ended the comic.
 */
#include "game/story/comicmanager.h"

#include "game/story/storysession.h"
#include "game/story/mouseovertag.h"
#include "game/story/comic.h"
#include "game/story/scriptmanager.h"
#include "script/luabind.h"

#include <lua.hpp>

ComicManager::ComicManager(StorySession* game)
	: game(game), mouseOverTag(std::make_unique<MouseOverTag>(StorySession::windowOf(game)))
{
	mouseOverTag->setBackOpacityMult(0.9f);
	mouseOverTag->setVisible(true);
}

ComicManager::~ComicManager() = default;

void ComicManager::setFadeFrom(float r, float g, float b)
{
	fadeFrom = true;
	fadeFromColour[0] = r;
	fadeFromColour[1] = g;
	fadeFromColour[2] = b;
}

void ComicManager::setFadeTo(float r, float g, float b)
{
	fadeTo = true;
	fadeToColour[0] = r;
	fadeToColour[1] = g;
	fadeToColour[2] = b;
}

int ComicManager::createComic(str imageName)
{
	comics.push_back(std::make_unique<Comic>(imageName));
	// A new page makes the comic unfinished again. It waits behind the pages still held, including
	// a last page that clearComics has not yet removed.
	finished = false;
	return int(comics.size()) - 1;
}

Comic* ComicManager::getActiveComic() const
{
	return comics.empty() ? nullptr : comics.front().get();
}

Comic* ComicManager::getComicByIndex(int index) const
{
	return index >= 0 && size_t(index) < comics.size() ? comics[size_t(index)].get() : nullptr;
}

void ComicManager::draw(int x, int y)
{
	if (Comic* page = getActiveComic())
		page->draw(x, y, mouseOverTag.get());
}

void ComicManager::messageMousePos(int x, int y, bool overChild)
{
	if (Comic* page = getActiveComic())
		page->messageMousePos(x, y, overChild);
}

void ComicManager::nextComic()
{
	// Removing the front page moves the others down by one: of three pages, index 2 becomes index
	// 1. An index a script holds therefore names the same page only until the next removal. With
	// no pages the call does nothing.
	if (comics.size() >= 2)
		comics.pop_front();
	else if (comics.size() == 1)
		finished = true;
}

void ComicManager::clearComics()
{
	finished = true;
	comics.clear();
}

// ---- script functions ----

// createComic(image name) -> the page's index
int ComicManager::luaCreateComic(lua_State* L)
{
	// The quota is asked first, so a refused call makes no page. The -1 it returns names no page,
	// so getComicByIndex gives null for it.
	int const index = pageQuota.allows(L, "createComic", comics.size())
		? createComic(LuaBind::GetString(L, 1))
		: -1;
	// Pushing does not grow Lua's stack by itself, so a slot is requested first.
	lua_checkstack(L, 1);
	lua_pushinteger(L, index);
	return 1;
}

// addText(page, text, x1, y1, x2, y2)
int ComicManager::luaAddText(lua_State* L)
{
	Comic* page = getComicByIndex(ScriptManager::luaRoundToInt(L, 1));
	// The page must be checked before the quota, which is measured against this page's own count:
	// 50 texts here leave other pages' allowance untouched.
	if (page && textQuota.allows(L, "addText", page->getTextCount()))
		page->addText(LuaBind::GetString(L, 2), ScriptManager::luaRoundToInt(L, 3),
			ScriptManager::luaRoundToInt(L, 4), ScriptManager::luaRoundToInt(L, 5),
			ScriptManager::luaRoundToInt(L, 6));
	return 0;
}

// addMouseOver(page, text, x1, y1, x2, y2, tagX, tagY)
int ComicManager::luaAddMouseOver(lua_State* L)
{
	Comic* page = getComicByIndex(ScriptManager::luaRoundToInt(L, 1));
	if (page && mouseOverQuota.allows(L, "addMouseOver", page->getMouseOverCount()))
		page->addMouseOver(LuaBind::GetString(L, 2), ScriptManager::luaRoundToInt(L, 3),
			ScriptManager::luaRoundToInt(L, 4), ScriptManager::luaRoundToInt(L, 5),
			ScriptManager::luaRoundToInt(L, 6), ScriptManager::luaRoundToInt(L, 7),
			ScriptManager::luaRoundToInt(L, 8));
	return 0;
}

// isComicShowing() -> whether any page is held (also after the last was finished, until the
// comic window is hidden)
int ComicManager::luaIsComicShowing(lua_State* L)
{
	lua_checkstack(L, 1);
	lua_pushboolean(L, !comics.empty());
	return 1;
}

// setComicFadeFrom(r, g, b)
int ComicManager::luaSetComicFadeFrom(lua_State* L)
{
	setFadeFrom(float(LuaBind::GetNumber(L, 1)), float(LuaBind::GetNumber(L, 2)),
		float(LuaBind::GetNumber(L, 3)));
	return 0;
}

// setComicFadeTo(r, g, b)
int ComicManager::luaSetComicFadeTo(lua_State* L)
{
	setFadeTo(float(LuaBind::GetNumber(L, 1)), float(LuaBind::GetNumber(L, 2)),
		float(LuaBind::GetNumber(L, 3)));
	return 0;
}
