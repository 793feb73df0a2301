#pragma once

#include "base/classid.h"
#include "base/str.h"
#include "window/window.h"

#include <cstdint>
#include <functional>

// The logical name of the cross-sell file a window reads unless its style names another.
extern char const DEFAULT_XSELL_CONFIG[];

// A screen that advertises other games: up to seven entries, each a description with an
// underlined link and a button, a link to a web site and two lines of centred text, filled
// from an XML file so that the screen changes without a new build. Dialog files create it
// with the window type "XSellWindow", list its children by the names below, then call the
// Lua global "SetupXSell"; the entry buttons call "LaunchGameLink" with their number.
//
// Children looked up by name: "descrip1".."descrip7" (text windows), "xsellbutton1"..
// "xsellbutton7", "centertext1"/"centertext2" (text windows), "gamesite", "sitelogo",
// "quillmoorlogo".
//
// The file (plain or compressed XML):
//   <xsell>
//     <gameinfo description="..." linktext="..." color="rrggbb" link="https://..."/>
//                                    (repeated; the first seven are used, in order)
//     <sitelink link="https://..."/>               (optional: entry 0)
//     <centertext text1="..." text2="..."/>        (optional)
//   </xsell>
// A "color" other than six hexadecimal digits gives the default link colour "003cff". A
// missing file shows no entries; an empty file, or one without <xsell>, shows none either and
// is reported in one line naming it.
//
// Style keys: "config" (the file, default DEFAULT_XSELL_CONFIG) and "autoexpand" (re-centred
// positions are converted into the parent's coordinates).
//
// The two Lua globals find their window by a number rather than by its address, so a
// global kept after its window was destroyed does nothing. A later cross-sell window takes
// both names over.
class TXSellWindow : public TWindow {
	QM_CREATABLE_CLASS(TXSellWindow, TWindow)

public:
	static constexpr int32_t kMaxGames = 7;
	static constexpr char const kDefaultLinkColour[] = "003cff";

	// Defines "SetupXSell" and "LaunchGameLink" on the window script's state, bound to this
	// window.
	TXSellWindow();
	~TXSellWindow() override;

	// Reads only "config" and "autoexpand"; the window's name and placement are not read.
	void Init(TStyleReader& style) override;

	// Fills and arranges the children from the file.
	void SetupXSell();
	// 0 opens the site link, 1 to 7 the link of that entry, through the browser call. Only
	// http:// and https:// addresses are opened; anything else (an empty link too) is
	// refused with a debug line. False when nothing was opened.
	bool LaunchGameLink(int32_t n);

	str GetConfigFile() const { return mConfigFile; }
	bool GetAutoExpand() const { return mAutoExpand; }
	str GetSiteLink() const { return mSiteLink; }
	// "" outside 1 to 7.
	str GetGameLink(int32_t n) const;

	// The browser call: given an address, true when it was opened. Empty restores the
	// platform's browser (TPlatform::OpenBrowser). Tests record the calls through it.
	using TBrowserOpener = std::function<bool(str url)>;
	static void SetBrowserOpener(TBrowserOpener opener);

	// The markup of one entry: the description, then, when the link text is not empty, the
	// link text underlined in the colour and linked to the entry's button.
	static str EntryMarkup(str description, str linkText, str colour, int32_t n);

private:
	void Recentre(TWindow* window);
	void BindGlobals();

	str mGameLinks[kMaxGames];
	str mSiteLink;
	str mConfigFile;
	bool mAutoExpand = false;
	// What the Lua globals know this window by.
	uint32_t mBindingId;
};
