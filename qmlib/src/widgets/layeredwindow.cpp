/*
 * Keeps one list of children per layer beside the window tree and switches layers through the
 * children's visible flag. Adoption and orphaning go to the base window first and then update the
 * lists, so a child the base refuses is not listed.
 */
#include "widgets/layeredwindow.h"

#include <algorithm>

TLayeredWindow::TLayeredWindow(uint32_t layers) : mLayers(layers) {}

TLayeredWindow::~TLayeredWindow() = default;

bool TLayeredWindow::AdoptChild(TWindow* child, bool notify)
{
	if (!TWindow::AdoptChild(child, notify))
		return false;
	auto join = [child](std::vector<TWindow*>& layer) {
		// A child adopted again stays listed once.
		if (std::find(layer.begin(), layer.end(), child) == layer.end())
			layer.push_back(child);
	};
	if (mCurrentLayer == kAllLayers) {
		for (auto& layer : mLayers)
			join(layer);
	} else if (mCurrentLayer >= 0 && size_t(mCurrentLayer) < mLayers.size()) {
		join(mLayers[size_t(mCurrentLayer)]);
	}
	return true;
}

void TLayeredWindow::OrphanChild(TWindow* child)
{
	TWindow::OrphanChild(child);
	// A child adopted under kAllLayers sits in each list, so all are searched. AdoptChild lists it
	// once per layer, which makes one erase enough.
	for (auto& layer : mLayers) {
		auto it = std::find(layer.begin(), layer.end(), child);
		if (it != layer.end())
			layer.erase(it);
	}
}

void TLayeredWindow::SetCurrentLayer(int32_t layer)
{
	if (layer == mCurrentLayer)
		return;
	mCurrentLayer = layer;
	for (TWindow* child : mChildren)
		child->SetFlags(child->GetFlags() & ~kVisibleFlag);
	// Showing comes after hiding, so a child that belongs to both the old and the new layer ends
	// up visible.
	for (TWindow* child : GetLayer(layer == kAllLayers ? 0 : layer))
		child->SetFlags(child->GetFlags() | kVisibleFlag);
	InvalidateScreen();
}

std::vector<TWindow*> const& TLayeredWindow::GetLayer(int32_t layer) const
{
	static std::vector<TWindow*> const kNone;
	if (layer < 0 || size_t(layer) >= mLayers.size())
		return kNone;
	return mLayers[size_t(layer)];
}
