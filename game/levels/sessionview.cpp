/*
 * Holds one process-wide view pointer; set replaces it without deleting the old.
 */
#include "game/levels/sessionview.h"

namespace {

SessionView* sView = nullptr;

} // namespace

SessionView* SessionView::get()
{
	return sView;
}

void SessionView::set(SessionView* view)
{
	sView = view;
}
