/*
 * Wraps one text graphic in a window. Init turns the style keys into font, flags and label, and
 * Create builds the graphic and sizes the window; drawing, scrolling and link picking then go to
 * that graphic, which may be absent if either step fails. A click on a link spans two calls:
 * OnMouseDown remembers the link's id, and OnMouseUp compares it and runs the command of the
 * button with that name.
 */
#include "widgets/text.h"

#include "widgets/button.h"
#include "script/luabind.h"
#include "script/luatable.h"
#include "window/modalwindow.h"
#include "app/platform.h"
#include "render/renderer.h"
#include "xml/stringtable.h"
#include "window/stylereader.h"
#include "text/textgraphic.h"
#include "base/vec.h"
#include "window/windowmanager.h"
#include "base/debug.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The limits of the window position encoding (see TWindow::FixSize).
constexpr int64_t kNearMax = 40000;
constexpr int64_t kCentredMax = 106666;

// An encoded rotation origin resolved against one side of the text's own box. An origin
// that is aligned to its centre or far side has no extent to align, so it stays as given,
// as a window of no size does.
int64_t ResolveOrigin(int64_t position, int64_t extent, bool centre, bool far)
{
	bool aligned = centre || far;
	if (aligned && (position < kNearMax || position > kCentredMax))
		return position;
	// Positions above the centred range count back from the far side, as unaligned negative ones
	// do: with an extent of 200, both kMax - 10 and -10 give 190.
	if (position > kCentredMax)
		return extent + position - TWindow::kMax;
	if (position > kNearMax)
		return position - TWindow::kCenter + extent / 2;
	if (position < 0 && !aligned)
		return extent + position;
	return position;
}

uint32_t ToOrigin(int64_t value)
{
	// The rotation origin is unsigned, so a position before the box becomes 0 instead of wrapping
	// to a huge value.
	return uint32_t(std::clamp<int64_t>(value, 0, INT32_MAX));
}

// Whether the window manager's string-table switch is on. The switch is only reachable by
// setting it, so it is set and put back.
bool StringTableEnabled()
{
	TWindowManager* manager = TWindowManager::GetInstance();
	if (!manager)
		return false;
	bool on = manager->EnableStringTable(true);
	manager->EnableStringTable(on);
	return on;
}

} // namespace

TText::TText(bool classFlag)
{
	if (classFlag)
		mFlags |= kClassFlag4;
}

TText::~TText() = default;

str TText::ResolveLabel(str label, bool useStringTable)
{
	if (label.length() == 0 || !useStringTable)
		return label;
	if (label[0] == '#')
		return label.substr(1);
	// A label such as "12.5" is shown as it stands. Other characters make it a key, so "-3" and
	// "1,000" are looked up.
	bool number = true;
	for (char const* c = label.c_str(); *c && number; ++c)
		number = std::strchr("0123456789.", *c) != nullptr;
	if (number)
		return label;
	TPlatform* platform = TPlatform::GetInstance();
	TStringTable* table = platform ? platform->GetStringTable() : nullptr;
	// Without a platform or a string table the label itself is the text.
	return table ? table->GetString(label) : label;
}

void TText::Init(TStyleReader& style)
{
	str face("__DEFAULT");
	double size = 16.0;
	TColor colour(0.0f, 1.0f, 0.0f, 1.0f);
	// Each default is passed as the fallback, so a font table may leave out entries and keep the
	// defaults for them.
	if (std::unique_ptr<TLuaTable> font{style.GetTable("font")}) {
		face = font->GetString(1, face);
		size = font->GetNumber(2, size);
		colour = font->GetColor(3, colour);
	}
	// A negative size is clamped to 0 and so also ends at 12.
	uint32_t lineHeight = uint32_t(std::clamp(LuaBind::ToInt32(size), 0, INT32_MAX));
	if (lineHeight == 0)
		lineHeight = 12;

	str name = style.GetString("name", str());
	str label = ResolveLabel(style.GetString("label", str()), StringTableEnabled());

	int32_t defaultFlags = LuaBind::ToInt32(style.GetNumber("defflags", 0));
	uint32_t flags = uint32_t(LuaBind::ToInt32(style.GetNumber("flags", defaultFlags)));
	int32_t padding = LuaBind::ToInt32(style.GetNumber("padding", 0));
	float rotation = float(style.GetNumber("rotation", 0));
	int32_t originX = LuaBind::ToInt32(style.GetNumber("rotationOriginX", 0));
	int32_t originY = LuaBind::ToInt32(style.GetNumber("rotationOriginY", 0));
	int32_t align = LuaBind::ToInt32(style.GetNumber("rotationAlign", 0));

	// The window's size is known only after its own Init; the size test, Create and the rotation
	// origins below depend on it.
	TWindow::Init(style);

	if (GetWindowWidth() <= 0 || GetWindowHeight() <= 0) {
		// The starting text of a password field is a secret and stays out of the log.
		bool secret = style.GetBool("password", false);
		WriteDbgError("ERROR: Attempting to create text window of size(0,0): named '%s', label '%s'",
		         name.c_str(), secret ? "(hidden)" : label.c_str());
		return;
	}

	mExtraLineSpacing = padding;
	if (!Create(label, uint32_t(GetWindowWidth()), uint32_t(GetWindowHeight()), flags, face.c_str(),
	            lineHeight, colour))
		return;

	if (rotation != 0.0f && mGraphic) {
		int64_t x = ResolveOrigin(originX, GetWindowWidth(), (align & 1) != 0, (align & 2) != 0);
		int64_t y = ResolveOrigin(originY, GetWindowHeight(), (align & 4) != 0, (align & 8) != 0);
		mGraphic->SetRotation(rotation, ToOrigin(x), ToOrigin(y));
	}
}

bool TText::Create(str text, uint32_t width, uint32_t height, uint32_t flags, char const* font,
                   uint32_t lineHeight, TColor const& colour)
{
	if (width == 0 || height == 0)
		return false;
	// The new graphic is made before the old one is replaced, so a failure leaves the present text
	// in place.
	std::unique_ptr<TTextGraphic> graphic =
	    TTextGraphic::Create(text, width, height, flags, font, lineHeight, colour);
	if (!graphic)
		return false;
	mGraphic = std::move(graphic);
	SetWindowSize(width, height);
	// SetText is virtual, so a derived class that overrides it receives the initial text as well.
	SetText(text);
	return true;
}

void TText::SetText(str text)
{
	if (!mGraphic || mGraphic->GetText() == text)
		return;
	if (mGraphic->GetText().length() != 0)
		InvalidateScreen();
	mGraphic->SetText(text);
}

str TText::GetText() const
{
	return mGraphic ? mGraphic->GetText() : str();
}

void TText::Draw()
{
	if (!mGraphic)
		return;
	TRenderer* renderer = TRenderer::GetInstance();
	bool began = renderer->Begin2d();
	TRect client;
	GetClientRect(&client);
	// The height is raised to at least 0 before it becomes unsigned, so an inverted client
	// rectangle cannot turn into a huge one.
	mGraphic->Draw(TVec2(float(client.left), float(client.top)),
	               uint32_t(std::max(client.bottom - client.top, 0)), mScale, mExtraLineSpacing,
	               mAlpha);
	if (began)
		renderer->End2d();
}

void TText::SetScroll(float fraction, float)
{
	if (!mGraphic)
		return;
	// With a largest first line of 10 and the default bias of 0.5, a fraction of 0.5 scrolls to
	// 5.25 and a fraction of 1 to 10.5.
	mGraphic->mScroll = (float(mGraphic->GetMaxScroll(mScale, mExtraLineSpacing)) + mScrollBias) * fraction;
	InvalidateScreen();
}

bool TText::OnMouseDown(TPoint const& point)
{
	if (!mGraphic)
		return false;
	// An empty id means that no link was hit, and the press is then reported as not handled.
	mPressedLinkId = mGraphic->Pick(point, mExtraLineSpacing);
	return mPressedLinkId.length() != 0;
}

bool TText::OnMouseUp(TPoint const& point)
{
	if (mPressedLinkId.length() == 0)
		return false;
	// The id is copied and cleared first, so no path below leaves a press pending and one press
	// runs at most one command.
	str pressed = mPressedLinkId;
	mPressedLinkId = str();
	// A release off the pressed link cancels the command but still counts as handled, since the
	// press was taken.
	if (!mGraphic || mGraphic->Pick(point, mExtraLineSpacing) != pressed)
		return true;
	TModalWindow* modal = FindParentModal();
	TWindow* target = modal ? modal->GetChildWindow(pressed, -1) : nullptr;
	if (!target) {
		WriteDbgError("ERROR: Command window %s not found", pressed.c_str());
	} else if (!target->IsKindOf(TButton::ClassId())) {
		WriteDbgError("ERROR: Command window %s not a derived class of TButton", pressed.c_str());
	} else {
		static_cast<TButton*>(target)->DoCommand();
	}
	return true;
}

bool TText::OnMouseMove(TPoint const& point)
{
	// Without a change reported by the graphic there is no redraw, and the move is left unhandled.
	if (!mGraphic || !mGraphic->Rollover(&point, mExtraLineSpacing))
		return false;
	InvalidateScreen();
	if (TWindowManager* manager = TWindowManager::GetInstance())
		manager->AddMouseListener(this);
	return true;
}

bool TText::OnMouseLeave()
{
	if (mGraphic) {
		mGraphic->Rollover(nullptr, mExtraLineSpacing);
		InvalidateScreen();
	}
	// Ends the listening that OnMouseMove began, even if there is no graphic.
	if (TWindowManager* manager = TWindowManager::GetInstance())
		manager->RemoveMouseListener(this);
	return true;
}
