#include "game/screens/gamemapwindow.h"

#include "toolkit/pathnames.h"
#include "toolkit/utils.h"
#include "toolkit/xmldocument.h"

GameMapWindow::GameMapWindow()
{
	setName("gamemap");
}

GameMapWindow::~GameMapWindow() = default;

void GameMapWindow::readVectorMaps()
{
	vectorMaps.clear();
	files.clear();
	// The map markers go here too once they exist.
	OvGUI::Pathnames* paths = OvGUI::Pathnames::instance();
	str folder = paths->getVectorMaps();
	std::vector<str> names;
	paths->getAllFilesInFolder(folder, names);
	for (str const& name : names) {
		if (!OvGUI::fileHasExtension(name, ".xml"))
			continue;
		// Each document becomes a VectorMap (its areas, icons and fitting) once that exists.
		vectorMaps.push_back(std::make_unique<OvGUI::XmlDocument>(folder + name, false));
		files.push_back(name);
	}
}
