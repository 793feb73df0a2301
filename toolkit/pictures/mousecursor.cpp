/*
 * Keeps a fixed table of six cursor pictures with their hot spots and draws the chosen one at the
 * stored position. Drawing also decides whether the system pointer shows, so a change of type
 * takes effect there only at the next draw.
 */
#include "toolkit/pictures/mousecursor.h"

#include "app/platform.h"

namespace OvGUI {

MouseCursor::MouseCursor()
{
	defs[0] = std::make_unique<CursorDef>("gui_arrow_cursor", 1, 1);
	defs[1] = std::make_unique<CursorDef>("gui_hand_cursor", 15, 3);
	defs[2] = std::make_unique<CursorDef>("gui_carret_cursor", 7, 6);
	defs[3] = std::make_unique<CursorDef>("gui_talk_cursor", 3, 6);
	defs[4] = std::make_unique<CursorDef>("gui_melee_cursor", 2, 3);
	defs[5] = std::make_unique<CursorDef>("gui_ranged_cursor", 5, 4);
}

MouseCursor::~MouseCursor() = default;

CursorDef const* MouseCursor::getCursorDef(int t) const
{
	if (t < 0 || t >= kTypeCount)
		return nullptr;
	return defs[size_t(t)].get();
}

void MouseCursor::showSystemPointer(bool show)
{
	// The flag starts false, so a first draw that has its picture makes no platform call and
	// relies on the pointer being hidden already.
	if (show == systemPointerShown)
		return;
	systemPointerShown = show;
	if (TPlatform* platform = TPlatform::GetInstance())
		platform->ShowCursor(show);
}

void MouseCursor::draw()
{
	// Leaves before the system pointer is touched: it stays as the last draw set it.
	if (!visible)
		return;
	CursorDef* def = defs[size_t(type >= 0 && type < kTypeCount ? type : 0)].get();
	if (!def->hasCell()) {
		// Without its picture the pointer would vanish: let the system draw one.
		showSystemPointer(true);
		return;
	}
	showSystemPointer(false);
	def->draw(x, y, opacity);
}

} // namespace OvGUI
