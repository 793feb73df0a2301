/*
 * Passes each toolkit event on to the cheats singleton.
 */
#include "game/screens/ovguicallback.h"

#include "game/story/cheats.h"

void OvGUICallback(OvGUI::OvEvent& e)
{
	Cheats::instance()->messageCallback(e);
}
