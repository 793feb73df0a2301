/*
 * Fills a cross-sell screen from an XML file and opens the links it lists. Constructing a window
 * registers it under a number and defines two Lua globals carrying that number, so a script call
 * goes through the live-window map before it reaches an object. Init only stores style values;
 * SetupXSell then reads the file, sets texts, keeps links and hides unused children.
 * LaunchGameLink uses those stored links, so SetupXSell has to run first.
 */
#include "widgets/xsellwindow.h"

#include "script/luabind.h"
#include "app/platform.h"
#include "files/file.h"
#include "window/stylereader.h"
#include "widgets/text.h"
#include "window/windowmanager.h"
#include "script/windowscript.h"
#include "xml/xmlnode.h"
#include "base/debug.h"
#include "base/hexdigit.h"

#include <lua.hpp>

#include <map>

char const DEFAULT_XSELL_CONFIG[] = "xsell/xsell.xml";

namespace {

// The live cross-sell windows by binding number.
std::map<uint32_t, TXSellWindow*>& LiveWindows()
{
	static std::map<uint32_t, TXSellWindow*> windows;
	return windows;
}

// Each constructor takes the next number, so a script still holding a destroyed window's number
// does not reach the window created after it.
uint32_t gNextBindingId = 1;

TXSellWindow::TBrowserOpener& BrowserOpener()
{
	static TXSellWindow::TBrowserOpener opener;
	return opener;
}

// The number sits in the closure's first upvalue, where BindGlobals put it; null means that window
// has since been destroyed.
TXSellWindow* BoundWindow(lua_State* L)
{
	auto id = uint32_t(lua_tointeger(L, lua_upvalueindex(1)));
	auto found = LiveWindows().find(id);
	return found == LiveWindows().end() ? nullptr : found->second;
}

int SetupXSellBinding(lua_State* L)
{
	if (TXSellWindow* window = BoundWindow(L))
		window->SetupXSell();
	return 0;
}

int LaunchGameLinkBinding(lua_State* L)
{
	if (TXSellWindow* window = BoundWindow(L))
		window->LaunchGameLink(LuaBind::GetInt(L, 1));
	// The success flag is dropped: returning 0 tells Lua that the call has no results.
	return 0;
}

// Exactly six digits are required because the value is written straight into the font markup;
// "fff" is refused for its length.
bool IsHexColour(str const& colour)
{
	if (colour.length() != 6)
		return false;
	for (uint32_t i = 0; i < 6; ++i)
		if (HexDigitValue(colour[i]) < 0)
			return false;
	return true;
}

bool IsWebAddress(str const& url)
{
	// Lower-casing a copy lets an upper-case scheme pass. The match must be at position 0, so a
	// scheme later in the text does not count.
	str lower = url;
	lower.downcase();
	return lower.find("http://") == 0 || lower.find("https://") == 0;
}

void Hide(TWindow* window)
{
	if (window)
		window->SetFlags(window->GetFlags() & ~TWindow::kVisibleFlag);
}

// Whether the file opens and holds nothing but white space. A compressed file always starts
// with its magic, so a damaged one (which its reader has reported) never counts as empty.
bool IsBlankFile(str const& name)
{
	TFileHandle file = qm_open(name.c_str(), kFileReadBinary);
	if (!file)
		return false;
	char buffer[4096];
	size_t got;
	while ((got = qm_read(file.get(), buffer, sizeof buffer)) > 0)
		for (size_t i = 0; i < got; ++i)
			if (buffer[i] != ' ' && buffer[i] != '\t' && buffer[i] != '\n' && buffer[i] != '\r')
				return false;
	return true;
}

// The class check must precede the cast; callers treat a child of another class like a missing
// one.
TText* AsText(TWindow* window)
{
	return window && window->IsKindOf(TText::ClassId()) ? static_cast<TText*>(window) : nullptr;
}

} // namespace

TXSellWindow::TXSellWindow() : mConfigFile(DEFAULT_XSELL_CONFIG), mBindingId(gNextBindingId++)
{
	LiveWindows()[mBindingId] = this;
	BindGlobals();
}

TXSellWindow::~TXSellWindow()
{
	LiveWindows().erase(mBindingId);
}

void TXSellWindow::BindGlobals()
{
	// Without a manager or a TWindowScript the window is still usable from C++, just without the
	// globals.
	TWindowManager* manager = TWindowManager::GetInstance();
	auto* script = manager ? dynamic_cast<TWindowScript*>(manager->GetScript()) : nullptr;
	lua_State* L = script ? script->GetState() : nullptr;
	if (!L)
		return;
	lua_checkstack(L, 2);
	lua_pushinteger(L, lua_Integer(mBindingId));
	LuaBind::PushFunction(L, SetupXSellBinding, 1);
	LuaBind::SetGlobal(L, "SetupXSell");
	lua_pushinteger(L, lua_Integer(mBindingId));
	LuaBind::PushFunction(L, LaunchGameLinkBinding, 1);
	LuaBind::SetGlobal(L, "LaunchGameLink");
}

void TXSellWindow::Init(TStyleReader& style)
{
	mConfigFile = style.GetString("config", str(DEFAULT_XSELL_CONFIG));
	mAutoExpand = style.GetBool("autoexpand", false);
}

str TXSellWindow::GetGameLink(int32_t n) const
{
	return n >= 1 && n <= kMaxGames ? mGameLinks[n - 1] : str();
}

void TXSellWindow::SetBrowserOpener(TBrowserOpener opener)
{
	BrowserOpener() = std::move(opener);
}

str TXSellWindow::EntryMarkup(str description, str linkText, str colour, int32_t n)
{
	str text = description;
	if (linkText.length() == 0)
		return text;
	text += " <u><font color=\"";
	// An unusable colour is replaced rather than dropping the link: "blue" gives 003cff. For n = 2
	// the anchor id below becomes xsellbutton2, the name of the entry's button child.
	text += IsHexColour(colour) ? colour : str(kDefaultLinkColour);
	text += "\"><a id='";
	text += str::getFormatted("xsellbutton%d", int(n));
	text += "'>";
	text += linkText;
	text += "</a></font></u>";
	return text;
}

void TXSellWindow::SetupXSell()
{
	TXmlNode document;
	TXmlDamage damage;
	document.ParseFile(mConfigFile.c_str(), &damage, TXmlNode::kMaxFileSize, "TXSellWindow");
	TXmlNode* root = document.GetChild("xsell");
	// A missing file shows no games; one that was read but holds no list, or holds nothing at
	// all, is a data error (one too large has been named by the parser).
	bool const said = damage.mTooLarge;
	// Content without the root element and a blank file get separate messages; a file that cannot
	// be opened fails both tests and stays silent.
	if (!root && !said && (document.HasChildren() || document.GetContent().length() != 0))
		WriteDbgError("TXSellWindow: %s has no <xsell> element; no games are shown",
			mConfigFile.c_str());
	else if (!root && !said && IsBlankFile(mConfigFile))
		WriteDbgError("TXSellWindow: %s is empty; no games are shown", mConfigFile.c_str());

	int32_t count = 0;
	if (root) {
		root->ResetChildren();
		str name;
		TXmlNode* child = nullptr;
		while (root->GetNextChild(&name, &child)) {
			if (name != "gameinfo")
				continue;
			// Counting goes on past the limit while the extra entries are ignored. With nine
			// entries count ends at 9 and the hiding loop below does not run; with three it hides
			// 4 to 7.
			++count;
			if (count > kMaxGames)
				continue;
			if (TText* text = AsText(GetChildWindow(str::getFormatted("descrip%d", int(count)), -1)))
				text->SetText(EntryMarkup(child->GetAttribute("description"), child->GetAttribute("linktext"),
				                          child->GetAttribute("color"), count));
			mGameLinks[count - 1] = child->GetAttribute("link");
		}
		if (TXmlNode* site = root->GetChild("sitelink"))
			mSiteLink = site->GetAttribute("link");
		else
			Hide(GetChildWindow("gamesite", -1));
		if (TXmlNode* centre = root->GetChild("centertext")) {
			if (TText* text = AsText(GetChildWindow("centertext1", -1)))
				text->SetText(centre->GetAttribute("text1"));
			if (TText* text = AsText(GetChildWindow("centertext2", -1)))
				text->SetText(centre->GetAttribute("text2"));
		}
	}

	for (int32_t i = count + 1; i <= kMaxGames; ++i) {
		Hide(GetChildWindow(str::getFormatted("descrip%d", int(i)), -1));
		Hide(GetChildWindow(str::getFormatted("xsellbutton%d", int(i)), -1));
	}

	for (int32_t i = 1; i <= kMaxGames; ++i)
		Recentre(GetChildWindow(str::getFormatted("xsellbutton%d", int(i)), -1));
	Recentre(GetChildWindow("sitelogo", -1));
	Recentre(GetChildWindow("quillmoorlogo", -1));
	Recentre(GetChildWindow("gamesite", -1));
}

// Treats the window's current top left corner as the point to centre on and moves the window back
// by half its size: left 100 and right 180 give width 80 and a new left of 60.
void TXSellWindow::Recentre(TWindow* window)
{
	if (!window)
		return;
	TRect rect;
	window->GetWindowRect(&rect);
	TPoint topLeft(rect.left, rect.top);
	TPoint bottomRight(rect.right, rect.bottom);
	if (mAutoExpand && window->GetParent()) {
		window->GetParent()->ScreenToClient(&topLeft);
		window->GetParent()->ScreenToClient(&bottomRight);
	}
	int32_t width = bottomRight.x - topLeft.x;
	int32_t height = bottomRight.y - topLeft.y;
	window->SetWindowPos(topLeft.x - width / 2, topLeft.y - height / 2);
}

bool TXSellWindow::LaunchGameLink(int32_t n)
{
	// The range check guards the array index below; 0 is allowed because it selects the site link.
	if (n < 0 || n > kMaxGames)
		return false;
	str url = n == 0 ? mSiteLink : mGameLinks[n - 1];
	if (!IsWebAddress(url)) {
		WriteDbgWarning("LaunchGameLink: link %d is not an http or https address; not opened", int(n));
		return false;
	}
	if (BrowserOpener())
		return BrowserOpener()(url);
	TPlatform* platform = TPlatform::GetInstance();
	return platform && platform->OpenBrowser(url.c_str());
}
