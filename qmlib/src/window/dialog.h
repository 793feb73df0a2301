#pragma once

#include "window/modalwindow.h"

// A window kind known only by its class identity: scripts and windows may ask whether a
// window is a dialog. No window of this kind is created.
class TDialog : public TModalWindow {
	QM_CLASS(TDialog, TModalWindow)
};
