// Reads arbitrary bytes as the cross-sell file (from a memory file under the window's default
// name) into a cross-sell window that has every child it fills: the entries' texts take the
// markup made from the file's attributes, the rest is hidden and re-centred. Each input gets
// a new window tree, deleted afterwards.

#include <cstddef>
#include <cstdint>

#include "files/file.h"
#include "base/debug.h"
#include "widgets/text.h"
#include "widgets/xsellwindow.h"

namespace {

template <class TWin>
TWin* Adopt(TWin* window, char const* name, TWindow* parent)
{
	window->SetName(name);
	parent->AdoptChild(window, true);
	return window;
}

TText* AddText(char const* name, TWindow* parent)
{
	TText* text = Adopt(new TText, name, parent);
	text->Create("", 300, 20, 0, "__DEFAULT", 16, TColor(1, 1, 1, 1));
	return text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	// Damaged input is logged on every run; the log is not what is being tested.
	SetDbgSink([](char const*) {});
	// Nothing is opened whatever the file links to.
	TXSellWindow::SetBrowserOpener([](str) { return false; });
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
	if (size > 1u << 20)
		return 0;
	TFile::AddMemoryFile(DEFAULT_XSELL_CONFIG, data, uint32_t(size));
	{
		TWindow root;
		TXSellWindow* xsell = Adopt(new TXSellWindow, "xsell", &root);
		TWindow* panel = Adopt(new TWindow, "panel", xsell);
		panel->SetWindowPos(50, 20);
		panel->SetWindowSize(700, 500);
		for (int n = 1; n <= TXSellWindow::kMaxGames; ++n) {
			AddText(str::getFormatted("descrip%d", n).c_str(), panel);
			TWindow* button = Adopt(new TWindow, str::getFormatted("xsellbutton%d", n).c_str(), panel);
			button->SetWindowPos(100, 30 * n);
			button->SetWindowSize(40, 20);
		}
		AddText("centertext1", panel);
		AddText("centertext2", panel);
		for (char const* name : {"gamesite", "sitelogo", "quillmoorlogo"}) {
			TWindow* window = Adopt(new TWindow, name, panel);
			window->SetWindowPos(300, 400);
			window->SetWindowSize(60, 30);
		}
		xsell->SetupXSell();
		for (int32_t n = 0; n <= TXSellWindow::kMaxGames; ++n)
			xsell->LaunchGameLink(n);
	}
	TFile::AddMemoryFile(DEFAULT_XSELL_CONFIG, nullptr, 0);
	return 0;
}
