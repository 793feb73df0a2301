/*
 * Creates the table of seat types on first use and fills it from its XML file straight away.
 */
#include "game/objects/chairtypes.h"

#include "toolkit/files/pathnames.h"

std::unique_ptr<ChairTypes> ChairTypes::sInstance;

ChairTypes* ChairTypes::instance()
{
	if (!sInstance) {
		// The constructor is private, so std::make_unique could not call it.
		sInstance.reset(new ChairTypes());
		sInstance->readXML();
	}
	return sInstance.get();
}

void ChairTypes::deleteInstance()
{
	// Type pointers handed out earlier dangle after this; the next instance call reads the file
	// again.
	sInstance.reset();
}

ChairTypes::ChairTypes()
	: path(OvGUI::Pathnames::instance()->getEditableAssets() + str("chairtypes.xml"))
{
}

ChairTypes::~ChairTypes() = default;

ChairType* ChairTypes::getChairTypeFromString(str name) const
{
	return types.find(name);
}

void ChairTypes::readXML()
{
	types.readXML(path, "chairtype", "Chair types");
}
