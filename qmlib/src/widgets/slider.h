#pragma once

#include "base/classid.h"
#include "base/vec.h"
#include "window/window.h"

#include <cstdint>
#include <memory>

class TImage;
class TTexture;
class TTransformedLitVert;

// Fills six vertices (two triangles) of a textured quad at pos: corner (ox, oy) of the
// offsets (0,0) (1,0) (0,1) (1,0) (1,1) (0,1) lies at (ox (size.x + grow.x), oy (size.y +
// grow.y)), with x and y swapped when transpose is set; texture coordinates are the offsets
// over uvScale; white at alpha, z 0.1, reciprocal w 0.5.
void MakeQuad2d(TTransformedLitVert* v, TVec2 const& pos, TVec2 const& size, TVec2 const& grow,
                TVec2 const& uvScale, bool transpose, float alpha);

// The framework's slider: a rail drawn from three textures (a cap, a middle piece stretched
// to the rail's length, a second cap) and a thumb image window that the user drags along it.
// It runs vertically or horizontally, keeps a value from 0 to 1 (0 at the top or left end)
// and tells its parent of drags (kSliderValChanged, then kSliderMouseUp) and of presses on the
// rail before or after the thumb (kSliderPageUp, kSliderPageDown), each named with the slider.
// Rail textures are drawn upright; a horizontal slider draws them with x and y swapped.
//
// Style keys read by Init (after the window's own keys):
//   "hslider"       orientation: read as a number; 0 or more decides (non-zero is
//                   horizontal; a boolean reads as 0); otherwise the slider is horizontal
//                   when "h" is less than "w"
//   "railtop", "railmid", "railbot"   rail textures
//   "sliderimage", "sliderrollimage"  thumb, and thumb under the pointer
//   "scale"         thumb scale and rail thickness factor, default 1
//   "yoffset"       thumb offset across the rail in pixels
//   "value"         initial value, set without a message
class TSlider : public TWindow {
	QM_CREATABLE_CLASS(TSlider, TWindow)

public:
	TSlider();
	~TSlider() override;

	void Init(TStyleReader& style) override;
	void Draw() override;
	bool OnMouseDown(TPoint const& point) override;
	bool OnMouseUp(TPoint const& point) override;
	bool OnMouseMove(TPoint const& point) override;
	bool OnMouseLeave() override;

	// Clamps to 0..1 (NaN gives 0), places the thumb and, unless silent, sends
	// kSliderValChanged to the parent at once.
	void SetValue(float value, bool silent);
	float GetValue() const { return mValue; }
	void UpdateSliderPos();
	void SetRailTexture(std::shared_ptr<TTexture> top, std::shared_ptr<TTexture> mid,
	                    std::shared_ptr<TTexture> bottom);
	void SetSliderTexture(std::shared_ptr<TTexture> normal, std::shared_ptr<TTexture> rollover);
	// The thickness across the rail: the widest rail piece times the scale, or the thumb
	// plus the offset, whichever is larger.
	void SetSliderSize();
	// Fills six vertices for one rail piece at offset along the rail; returns its length
	// (0, writing nothing, for an empty texture).
	int32_t BuildTexture(std::shared_ptr<TTexture> const& tex, int32_t offset,
	                     TTransformedLitVert* v, bool middle);

	bool IsHorizontal() const { return mHorizontal; }
	bool IsDragging() const { return mDragging != 0; }
	int32_t GetThickness() const { return mThickness; }
	TImage* GetThumb() const { return mThumb; }

private:
	bool InThumb(TPoint const& point) const;
	void ShowThumb(std::shared_ptr<TTexture> const& texture);
	void SendToParent(int32_t type);

	int32_t mDragging = 0;
	bool mInitialised = false;
	TImage* mThumb; // owned while it has no parent; once adopted it goes with the tree
	std::shared_ptr<TTexture> mThumbTexture;
	std::shared_ptr<TTexture> mThumbRollTexture;
	std::shared_ptr<TTexture> mRailTop;
	std::shared_ptr<TTexture> mRailMid;
	std::shared_ptr<TTexture> mRailBottom;
	float mValue = 0.0f;
	float mScale = 1.0f;
	int32_t mYOffset = 0;
	int32_t mThickness = 0;
	bool mHorizontal = false;
};
