#pragma once

#include "toolkit/window.h"

// STAND-INS until the medal submission screens are built: the windows named
// "medalsubmitwindow" and "medalsubmitresult".
class MedalSubmitWindow : public OvGUI::Window {
public:
	MedalSubmitWindow();
	~MedalSubmitWindow() override;
};

class MedalSubmitResult : public OvGUI::Window {
public:
	MedalSubmitResult();
	~MedalSubmitResult() override;
};
