#pragma once

namespace OvGUI {
class OvEvent;
}

// The game's global hook for toolkit events, called after the window tree has seen them:
// hands them to the cheat keys.
void OvGUICallback(OvGUI::OvEvent& e);
