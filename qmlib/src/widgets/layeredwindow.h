#pragma once

#include "base/classid.h"
#include "window/window.h"

#include <cstdint>
#include <vector>

// A window whose children are grouped into a fixed number of layers, one of which is shown
// at a time: selecting a layer hides every direct child and shows the children of that
// layer. Children join the current layer when they are adopted; while the current layer is
// kAllLayers they join every layer. Buttons keep one layer per visual state.
//
// The layer lists only refer to the children; the window tree owns them.
class TLayeredWindow : public TWindow {
	QM_CLASS(TLayeredWindow, TWindow)

public:
	// The current-layer value under which adopted children join every layer.
	static constexpr int32_t kAllLayers = -1;

	explicit TLayeredWindow(uint32_t layers);
	~TLayeredWindow() override;

	// The window's adoption, then the child is appended to the current layer (to every
	// layer with kAllLayers). A current layer outside the array records the child nowhere.
	bool AdoptChild(TWindow* child, bool notify) override;
	// The window's orphaning, then the child leaves every layer.
	void OrphanChild(TWindow* child) override;

	// Hides every direct child and shows the children of the layer (of layer 0 for
	// kAllLayers). Selecting the current layer changes nothing. A layer outside the array
	// is stored (later adoptions then join no layer) and shows no child.
	void SetCurrentLayer(int32_t layer);
	int32_t GetCurrentLayer() const { return mCurrentLayer; }
	uint32_t GetLayerCount() const { return uint32_t(mLayers.size()); }
	// The children of a layer in adoption order; empty for a layer outside the array.
	std::vector<TWindow*> const& GetLayer(int32_t layer) const;

protected:
	int32_t mCurrentLayer = 0;
	std::vector<std::vector<TWindow*>> mLayers;
};
