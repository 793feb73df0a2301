/*
 * Fills the current viewport with the fill colour, but only while the window manager reports this
 * window as its top modal window; under another modal window or in an empty viewport it paints
 * nothing.
 */
#include "window/screen.h"

#include "render/renderer.h"
#include "window/windowmanager.h"

TScreen::TScreen()
{
	SetName("_screen_");
	mFlags |= kClassFlag4 | kOpaqueFlag;
}

TScreen::~TScreen() = default;

void TScreen::Draw()
{
	TWindowManager* manager = TWindowManager::GetInstance();
	if (!manager || manager->GetTopModalWindow() != this)
		return;
	TRenderer* renderer = TRenderer::GetInstance();
	TRect viewport;
	renderer->GetViewport(&viewport);
	int32_t width = viewport.right - viewport.left;
	int32_t height = viewport.bottom - viewport.top;
	if (width <= 0 || height <= 0)
		return;
	renderer->FillRect(TURect(0, 0, uint32_t(width), uint32_t(height)), mFillColor);
}
