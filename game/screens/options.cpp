#include "game/screens/options.h"

#include "toolkit/stringtable.h"

std::unique_ptr<Options> Options::sInstance;

Options* Options::instance()
{
	if (!sInstance)
		sInstance.reset(new Options());
	return sInstance.get();
}

void Options::deleteInstance()
{
	sInstance.reset();
}

str Options::getWindowTitle() const
{
	return OvGUI::StringTable::instance()->getString("windowtitle");
}
