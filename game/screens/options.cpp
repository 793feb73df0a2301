#include "game/screens/options.h"

#include "toolkit/stringtable.h"

Options* Options::singleton = nullptr;

Options* Options::instance()
{
	if (!singleton)
		singleton = new Options();
	return singleton;
}

void Options::deleteInstance()
{
	delete singleton;
	singleton = nullptr;
}

str Options::getWindowTitle() const
{
	return OvGUI::StringTable::instance()->getString("windowtitle");
}
