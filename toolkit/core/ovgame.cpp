#include "toolkit/core/ovgame.h"

#include "window/message.h"
#include "render/renderer.h"
#include "render/vertexset.h"
#include "window/windowmanager.h"
#include "toolkit/core/gamehooks.h"
#include "toolkit/core/manager.h"
#include "toolkit/files/utils.h"
#include "toolkit/core/colour.h"

namespace OvGUI {

OvGame::~OvGame() = default;

bool OvGame::OnMessage(TMessage* message)
{
	// Unhandled, the closing notice goes on to the window script (the toolkit takes its input
	// from the main loop, so every other framework message ends here).
	return message->GetType() != TMessage::kModalClosed;
}

void OvGame::UpdateGame()
{
	if (Manager::finishedLoading)
		Manager::instance()->update();
	// Whether the update changed the picture shows when the frame is drawn: the window
	// manager compares its drawing with the frame on screen.
	if (TWindowManager* wm = TWindowManager::GetInstance())
		wm->RequestFrame();
}

int OvGame::loadingBarWidth(int steps)
{
	double p = double(steps) / double(kLoadingSteps);
	boundDouble(p, 0.0, 1.0);
	return roundToInt(p * 748.0);
}

void OvGame::Draw()
{
	TRenderer* renderer = TRenderer::GetInstance();
	renderer->Begin2d();
	if (!Manager::finishedLoading) {
		GameHooks& hooks = gameHooks();
		int w = hooks.screenWidth();
		int h = hooks.screenHeight();
		int cx = w / 2;
		drawFillRect(0, 0, w, h, 0, 0, 0, 1);
		hooks.drawLoadingGraphic(Manager::textShadowColourR,
			Manager::textShadowColourG, Manager::textShadowColourB);
		drawFillRect(cx - 375, h - 40, cx + 375, h - 20, Manager::textShadowColourR,
			Manager::textShadowColourG, Manager::textShadowColourB, 1);
		int n = loadingBarWidth(Manager::loadedChunks);
		drawFillRect(cx - 374, h - 39, cx - 374 + n, h - 21, Manager::textColourR,
			Manager::textColourG, Manager::textColourB, 1);
	} else {
		Manager::instance()->draw();
	}
	renderer->End2d();
}

void OvGame::drawFillRect(double x1, double y1, double x2, double y2, double r, double g,
	double b, double a)
{
	TColor32 const c = packColour(r, g, b, a);
	TTransformedLitVert v[6];
	double xs[6] = {x1, x2, x1, x2, x2, x1};
	double ys[6] = {y1, y1, y2, y1, y2, y2};
	for (int i = 0; i < 6; ++i) {
		v[i].mPos = TVec3(float(xs[i]), float(ys[i]), 0.0f);
		v[i].mDiffuse = c;
	}
	TRenderer* renderer = TRenderer::GetInstance();
	renderer->SetBlendMode(TRenderer::kBlendNormal);
	TVertexSet set(v, 6);
	renderer->DrawVertices(TRenderer::kTriangleList, set);
}

} // namespace OvGUI
