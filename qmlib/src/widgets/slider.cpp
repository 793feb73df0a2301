/*
 * Turns a value from 0 to 1 into a thumb position, turns mouse positions back into a value, and
 * draws the rail as up to three textured quads. Init reads the style, sets the textures and then
 * adopts the thumb. A press on the thumb starts a drag; while it lasts, each mouse move goes
 * through SetValue, which places the thumb and tells the parent, until the release ends it.
 */
#include "widgets/slider.h"

#include "widgets/image.h"
#include "script/luabind.h"
#include "window/message.h"
#include "render/renderer.h"
#include "window/stylereader.h"
#include "render/texture.h"
#include "render/vertexset.h"
#include "window/windowmanager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Corner offsets of the two triangles of a quad.
constexpr int32_t sOffsets[6][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}};
// 2 x 2 placement matrices: as given, and with x and y swapped.
constexpr int32_t xformNormal[4] = {1, 0, 0, 1};
constexpr int32_t xform90[4] = {0, 1, 1, 0};

bool Contains(TRect const& rect, TPoint const& point)
{
	// The left and top edges are inside and the right and bottom ones outside, so rectangles that
	// share an edge never both contain a point.
	return point.x >= rect.left && point.x < rect.right && point.y >= rect.top &&
	       point.y < rect.bottom;
}

int32_t Height(std::shared_ptr<TTexture> const& texture)
{
	// A missing texture counts as 0 high, so a rail without caps leaves its whole length to the
	// middle piece.
	return texture ? int32_t(std::min<uint32_t>(texture->GetHeight(), INT32_MAX)) : 0;
}

} // namespace

void MakeQuad2d(TTransformedLitVert* v, TVec2 const& pos, TVec2 const& size, TVec2 const& grow,
                TVec2 const& uvScale, bool transpose, float alpha)
{
	int32_t const* m = transpose ? xform90 : xformNormal;
	// Clamped before the conversion, because a float outside the range of uint8_t has no defined
	// result there. An alpha of 0.5 gives 127.
	float a255 = std::clamp(255.0f * alpha, 0.0f, 255.0f);
	TColor32 diffuse(255, 255, 255, uint8_t(a255));
	TColor32 specular(0, 0, 0, 255);
	for (int i = 0; i < 6; ++i) {
		float ox = float(sOffsets[i][0]);
		float oy = float(sOffsets[i][1]);
		float a = ox * (size.x + grow.x);
		float b = oy * (size.y + grow.y);
		TTransformedLitVert& out = v[i];
		// Transposed, x takes b and y takes a: a piece 10 wide and 40 high covers 40 across and 10
		// down. The texture coordinates below still follow the unswapped corner, which turns the
		// image with the quad.
		out.mPos = TVec3(a * float(m[0]) + b * float(m[1]) + pos.x,
		                 b * float(m[3]) + a * float(m[2]) + pos.y, 0.1f);
		out.mRhw = 0.5f;
		out.mDiffuse = diffuse;
		out.mSpecular = specular;
		out.mUV = TVec2(ox / uvScale.x, oy / uvScale.y);
	}
}

TSlider::TSlider() : mThumb(new TImage(true)) {}

TSlider::~TSlider()
{
	// Once adopted, the thumb goes with the other children.
	if (mThumb && !mThumb->GetParent())
		delete mThumb;
}

// ---- set-up ----

void TSlider::Init(TStyleReader& style)
{
	TWindow::Init(style);
	// A repeated Init still runs the window's own part, but textures, value and thumb are set up
	// once.
	if (mInitialised)
		return;
	mInitialised = true;

	int32_t w = LuaBind::ToInt32(style.GetNumber("w", 0));
	int32_t h = LuaBind::ToInt32(style.GetNumber("h", 0));
	double orientation = style.GetNumber("hslider", -1);
	if (orientation >= 0)
		mHorizontal = orientation != 0;
	else
		mHorizontal = h < w;

	str railTop = style.GetString("railtop", str());
	str railMid = style.GetString("railmid", str());
	str railBottom = style.GetString("railbot", str());
	str thumb = style.GetString("sliderimage", str());
	str thumbRoll = style.GetString("sliderrollimage", str());
	float scale = float(style.GetNumber("scale", 1.0));
	mYOffset = LuaBind::ToInt32(style.GetNumber("yoffset", 0));
	SetValue(float(style.GetNumber("value", 0)), true);

	mThumbTexture = TTexture::Get(thumb, 0);
	mThumbRollTexture = TTexture::Get(thumbRoll, 0);
	// The scale must be stored before the two texture setters run, since both use it for the thumb
	// image or the thickness.
	mScale = scale;
	SetRailTexture(TTexture::Get(railTop, 0), TTexture::Get(railMid, 0),
	               TTexture::Get(railBottom, 0));
	SetSliderTexture(mThumbTexture, mThumbRollTexture);
	// SetValue placed the thumb before it had its texture. The position depends on the thumb's
	// size, so it is worked out again here.
	UpdateSliderPos();
	if (mThumb && !mThumb->GetParent()) {
		AdoptChild(mThumb, true);
		SetSliderSize();
	}
}

void TSlider::SetValue(float value, bool silent)
{
	// NaN compares false both ways: it ends at 0.
	mValue = value > 0.0f ? std::min(value, 1.0f) : 0.0f;
	// Without a thumb the value is stored, but no message goes out.
	if (!mThumb)
		return;
	UpdateSliderPos();
	if (!silent)
		SendToParent(TMessage::kSliderValChanged);
}

void TSlider::UpdateSliderPos()
{
	if (!mThumb)
		return;
	// The thumb travels over the rail less its own length: on a rail of 200 a thumb of 20 at value
	// 0.5 starts at 90. mYOffset always goes to the other axis.
	if (mHorizontal)
		mThumb->SetWindowPos(
		    int32_t(float(GetWindowWidth() - mThumb->GetWindowWidth()) * mValue), mYOffset);
	else
		mThumb->SetWindowPos(
		    mYOffset, int32_t(float(GetWindowHeight() - mThumb->GetWindowHeight()) * mValue));
}

void TSlider::SetRailTexture(std::shared_ptr<TTexture> top, std::shared_ptr<TTexture> mid,
                             std::shared_ptr<TTexture> bottom)
{
	mRailTop = std::move(top);
	mRailMid = std::move(mid);
	mRailBottom = std::move(bottom);
	SetSliderSize();
}

void TSlider::SetSliderTexture(std::shared_ptr<TTexture> normal, std::shared_ptr<TTexture> rollover)
{
	mThumbTexture = std::move(normal);
	mThumbRollTexture = std::move(rollover);
	if (mThumb)
		mThumb->SetTexture(mThumbTexture, mScale);
	SetSliderSize();
}

void TSlider::SetSliderSize()
{
	mThickness = 0;
	// The texture's width is the thickness in both orientations, because a horizontal slider draws
	// its rail with x and y swapped.
	for (auto const* rail : {&mRailTop, &mRailMid, &mRailBottom})
		if (*rail)
			mThickness = std::max(mThickness, int32_t(float((*rail)->GetWidth()) * mScale));
	if (mThumb) {
		// The offset moves the thumb sideways, so its size counts without its sign: a thumb 20
		// across with an offset of -3 needs 23.
		int32_t extent = mHorizontal ? mThumb->GetWindowHeight() : mThumb->GetWindowWidth();
		mThickness = std::max(mThickness, extent + std::abs(mYOffset));
	}
	// SetWindowSize takes unsigned sizes; a negative number would wrap to a huge one, so it is
	// raised to 0 first.
	uint32_t thickness = uint32_t(std::max(mThickness, 0));
	if (mHorizontal)
		SetWindowSize(uint32_t(std::max(GetWindowWidth(), 0)), thickness);
	else
		SetWindowSize(thickness, uint32_t(std::max(GetWindowHeight(), 0)));
}

// ---- drawing ----

int32_t TSlider::BuildTexture(std::shared_ptr<TTexture> const& tex, int32_t offset,
                              TTransformedLitVert* v, bool middle)
{
	if (!tex)
		return 0;
	TVec2 size(float(tex->GetWidth()), float(tex->GetHeight()));
	TVec2 uvScale(1.0f, 1.0f);
	// A width of 100 with an internal width of 128 gives a scale of 1.28. MakeQuad2d divides by
	// it, so the far edge samples at about 0.78 instead of 1.
	auto internal = tex->GetInternalSize();
	if (internal.first != tex->GetWidth() && tex->GetWidth() != 0)
		uvScale.x = float(internal.first) / float(tex->GetWidth());
	if (internal.second != tex->GetHeight() && tex->GetHeight() != 0)
		uvScale.y = float(internal.second) / float(tex->GetHeight());

	int32_t width = int32_t(std::min<uint32_t>(tex->GetWidth(), INT32_MAX));
	TVec2 pos;
	// The piece is centred across the rail: a width of 20 in a window 30 thick starts at 5.
	if (mHorizontal)
		pos = TVec2(float(offset), float((GetWindowHeight() - width) / 2));
	else
		pos = TVec2(float((GetWindowWidth() - width) / 2), float(offset));
	// The middle piece fills what the caps leave: a rail of 200 with caps of 10 and 15 gives 175.
	if (middle) {
		int32_t length = mHorizontal ? GetWindowWidth() : GetWindowHeight();
		size.y = float(length - Height(mRailTop) - Height(mRailBottom));
	}
	MakeQuad2d(v, pos, size, TVec2(0, 0), uvScale, mHorizontal, 1.0f);
	return int32_t(size.y);
}

void TSlider::Draw()
{
	TRenderer* renderer = TRenderer::GetInstance();
	// End2d is called only if this call opened the 2d pass, so a pass the caller already has open
	// stays open.
	bool began = !renderer->In2d() && renderer->Begin2d();
	TTransformedLitVert vertices[6];
	TVertexSet set(vertices, 6);
	bool modesSet = false;
	int32_t offset = 0;
	std::shared_ptr<TTexture> const* pieces[] = {&mRailTop, &mRailMid, &mRailBottom};
	for (int i = 0; i < 3; ++i) {
		std::shared_ptr<TTexture> const& piece = *pieces[i];
		if (!piece)
			continue;
		int32_t length = BuildTexture(piece, offset, vertices, i == 1);
		// Each piece starts where the one before it ended; a missing piece takes no room.
		offset += length;
		// The modes are set once, before the first piece that is drawn. A slider without rail
		// textures leaves the renderer's modes untouched.
		if (!modesSet) {
			renderer->SetBlendMode(TRenderer::kBlendNormal);
			renderer->SetCullMode(TRenderer::kCullNone);
			modesSet = true;
		}
		renderer->SetTexture(piece);
		renderer->DrawVertices(TRenderer::kTriangleList, set);
	}
	if (began)
		renderer->End2d();
}

// ---- mouse ----

bool TSlider::InThumb(TPoint const& point) const
{
	return mThumb && Contains(mThumb->GetRect(), point);
}

void TSlider::ShowThumb(std::shared_ptr<TTexture> const& texture)
{
	if (mThumb)
		mThumb->SetTexture(texture, mScale);
}

void TSlider::SendToParent(int32_t type)
{
	if (mParent)
		mParent->SendWindowMessage(new TMessage(type, GetName()));
}

bool TSlider::OnMouseDown(TPoint const& point)
{
	if (!mThumb)
		return false;
	if (InThumb(point)) {
		mDragging = 1;
		if (TWindowManager* manager = TWindowManager::GetInstance())
			manager->AddMouseListener(this);
		return true;
	}
	// A press on the rail only sends a message; the value and the thumb stay as they are unless
	// the parent changes them.
	if (mParent) {
		TRect const& thumb = mThumb->GetRect();
		bool before = mHorizontal ? point.x < thumb.left : point.y < thumb.top;
		SendToParent(before ? TMessage::kSliderPageUp : TMessage::kSliderPageDown);
	}
	return true;
}

bool TSlider::OnMouseMove(TPoint const& point)
{
	TWindowManager* manager = TWindowManager::GetInstance();
	// During a drag the thumb keeps its rollover look even when the pointer slips off it.
	if (InThumb(point))
		ShowThumb(mThumbRollTexture);
	else if (!mDragging)
		ShowThumb(mThumbTexture);

	TRect client;
	GetClientRect(&client);
	// Outside the client area the slider stops listening to the mouse, except during a drag, when
	// that waits for OnMouseUp.
	if (Contains(client, point)) {
		if (manager)
			manager->AddMouseListener(this);
	} else if (!mDragging) {
		if (manager)
			manager->RemoveMouseListener(this);
		ShowThumb(mThumbTexture);
	}

	if (!mDragging)
		return false;
	// The whole rail counts, not the rail less the thumb. A rail of no length has only the
	// value 0.
	int32_t length = mHorizontal ? GetWindowWidth() : GetWindowHeight();
	float value = 0.0f;
	if (length > 0)
		value = float(mHorizontal ? point.x : point.y) / float(length);
	// SetValue clamps a pointer beyond the ends: on a rail of 200, position 50 gives 0.25 and -30
	// gives 0. Each move of a drag sends a message, even if the value stays the same.
	SetValue(value, false);
	return true;
}

bool TSlider::OnMouseUp(TPoint const& point)
{
	if (!mDragging)
		return false;
	mDragging = 0;
	ShowThumb(InThumb(point) ? mThumbRollTexture : mThumbTexture);
	TRect client;
	GetClientRect(&client);
	if (!Contains(client, point)) {
		if (TWindowManager* manager = TWindowManager::GetInstance())
			manager->RemoveMouseListener(this);
		ShowThumb(mThumbTexture);
	}
	// Sent last, when the drag flag is cleared and the thumb's look is settled, so a parent that
	// asks IsDragging in answer gets false.
	SendToParent(TMessage::kSliderMouseUp);
	return true;
}

bool TSlider::OnMouseLeave()
{
	// Leaving the window does not end a drag; the rollover look and the mouse listener stay until
	// the release.
	if (!mDragging) {
		ShowThumb(mThumbTexture);
		if (TWindowManager* manager = TWindowManager::GetInstance())
			manager->RemoveMouseListener(this);
	}
	return true;
}
