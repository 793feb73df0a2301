#include "toolkit/pictures/imagemaps.h"

#include "app/platform.h"
#include "base/dbgfilereport.h"
#include "base/debug.h"
#include "files/file.h"
#include "toolkit/core/manager.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/xmlelement.h"
#include "xml/xmlnode.h"

namespace OvGUI {

std::unique_ptr<ImageMaps> ImageMaps::sInstance;

ImageMaps* ImageMaps::instance()
{
	if (sInstance)
		return sInstance.get();
	sInstance.reset(new ImageMaps());
	if (TPlatform* platform = TPlatform::GetInstance()) {
		// The platform's list owns its listeners until they are orphaned again, which the
		// destructor does; should the platform go first, it deletes the registry with them.
		platform->AdoptTextureRefreshListener(sInstance.get());
		sInstance->listeningTo = platform;
	}
	sInstance->readXML(Pathnames::instance()->getGraphics() + "imagemaps.xml");
	// Only the always-needed maps load here: every other need level is still 0.
	sInstance->loadUnloadNeeded();
	Manager::drawLoadBar();
	return sInstance.get();
}

void ImageMaps::deleteInstance()
{
	sInstance.reset();
}

std::unique_ptr<ImageMaps> ImageMaps::makeDetached()
{
	return std::unique_ptr<ImageMaps>(new ImageMaps());
}

ImageMaps::~ImageMaps()
{
	// Deleted by the platform that went first: the singleton's hold is let go, not used.
	if (sInstance.get() == this)
		(void)sInstance.release();
	// A platform that is being destroyed has already emptied its list; orphaning then just
	// answers false.
	if (listeningTo && listeningTo == TPlatform::GetInstance())
		listeningTo->OrphanTextureRefreshListener(this);
	listeningTo = nullptr;
	// The cell pairs point into the maps: drop them first.
	cellNames.clear();
	imageMaps.clear();
	retired.clear();
}

ImageMap* ImageMaps::get(str name) const
{
	auto it = imageMaps.find(name);
	return it == imageMaps.end() ? nullptr : it->second.get();
}

ImageMapCellPair* ImageMaps::getCell(str name) const
{
	auto it = cellNames.find(name);
	return it == cellNames.end() ? nullptr : it->second.get();
}

bool ImageMaps::imageMapCellExists(str name) const
{
	return cellNames.find(name) != cellNames.end();
}

void ImageMaps::setAllNeeded(int level)
{
	for (auto& entry : imageMaps)
		entry.second->setNeeded(level);
}

void ImageMaps::loadUnloadNeeded()
{
	// A picture that does not fit its map is a fault of the file the maps came from: all of
	// them in its one line.
	std::unique_ptr<TDbgFileReport> report;
	if (sourcePath.length() > 0)
		report = std::make_unique<TDbgFileReport>("ImageMaps", sourcePath, TDbgFileReport::kCurrent);
	for (auto& entry : imageMaps)
		entry.second->unloadUneeded();
	for (auto& entry : imageMaps)
		entry.second->loadNeeded();
}

void ImageMaps::refreshMipMaps()
{
	for (auto& entry : imageMaps)
		entry.second->refreshMipMaps();
}

bool ImageMaps::DoTask()
{
	refreshMipMaps();
	return true;
}

void ImageMaps::enter(str name, std::unique_ptr<ImageMap> map)
{
	// A replaced map stays alive: names of its cells that no later cell took over still
	// point into it.
	auto it = imageMaps.find(name);
	if (it != imageMaps.end())
		retired.push_back(std::move(it->second));
	imageMaps[name] = std::move(map);
}

bool ImageMaps::readXML(str path)
{
	// A file cut short is refused whole with one line naming it, and nothing is read from
	// it: its maps would be partial and the line for the damage would be lost among lines for
	// entries that only look broken. Other damage (a closing tag that does not match) is told
	// and what was read is used.
	if (!TFile::Exists(path)) {
		// A program may run without image maps (the game tells their absence at its start);
		// a folder in the file's place is never right.
		if (TFile::WhyUnreadable(path) != str("missing"))
			TFile::ReportUnreadable("Image maps", path);
		return false;
	}
	TXmlNode doc;
	TXmlDamage damage;
	doc.ParseFile(path.c_str(), &damage, TXmlNode::kMaxFileSize, "Image maps");
	if (damage.mTooLarge)
		return false; // said by the parser
	TXmlNode* first = nullptr;
	doc.ResetChildren();
	for (TXmlNode* child = nullptr; doc.GetNextChild(nullptr, &child) && child;) {
		char const c = child->GetName().length() > 0 ? child->GetName().c_str()[0] : '\0';
		if (c != '?' && c != '!') {
			first = child;
			break;
		}
	}
	if (!first) {
		WriteDbgError("ImageMaps: %s holds no XML element: damaged; nothing read", path.c_str());
		return false;
	}
	if (damage.mCutShort) {
		WriteDbgError("ImageMaps: %s ends before its root element closes (cut short) at line %u: "
			"damaged; nothing read", path.c_str(), unsigned(damage.mLine));
		return false;
	}
	XmlElement root(first);
	bool const otherRoot = root.getName() != "imagemaps";
	// Garbled text whose first element is no <imagemaps> is told once, by where the damage
	// starts: the wrong root is only its consequence.
	if (damage.Found()) {
		WriteDbgError("ImageMaps: %s is damaged from line %u: %s; %s", path.c_str(),
			unsigned(damage.mLine), damage.mWhat.c_str(),
			otherRoot ? "nothing read" : "what could be read is used");
	} else if (otherRoot) {
		WriteDbgError("ImageMaps: %s has a root element other than <imagemaps>: damaged; "
			"nothing read", path.c_str());
	}
	if (otherRoot)
		return false;

	// Entries that cannot be read are skipped and named, so that a typing error in the data is
	// found without reading the code; all of them in one line, however many there are.
	TDbgFileReport report("ImageMaps", path);
	int mapNumber = 0;
	int cellsRead = 0;
	root.resetIterateChildren();
	for (XmlElement e = root.iterateChildren("imagemap"); e.isValid();
	     e = root.iterateChildren("imagemap")) {
		++mapNumber;
		if (cellsRead >= kMaxFileCells) {
			report.Fault("the maps before imagemap number %d hold %d cells, the most a file may "
				"give; it and the maps after it skipped", mapNumber, cellsRead);
			break;
		}
		str name;
		if (e.queryStringAttribute("name", name)) {
			report.Fault("imagemap number %d has no name; skipped", mapNumber);
			continue;
		}
		bool alwaysNeeded = false;
		int width = -1;
		int height = -1;
		int mipLevels = 0;
		e.queryBoolAttribute("alwaysneeded", alwaysNeeded);
		e.queryIntAttribute("width", width);
		e.queryIntAttribute("height", height);
		e.queryIntAttribute("automipmaplevels", mipLevels);

		auto map = std::make_unique<ImageMap>(name);
		map->setAlwaysNeeded(alwaysNeeded);
		map->setDim(width, height);
		map->setAutoMipMapLevels(mipLevels);

		int cellNumber = 0;
		e.resetIterateChildren();
		for (XmlElement c = e.iterateChildren(); c.isValid(); c = e.iterateChildren()) {
			str kind = c.getName();
			if (kind == "cellgrid" || kind == "cellgridpadded") {
				int w = 0;
				int h = 0;
				int number = -1;
				bool noW = c.queryIntAttribute("width", w);
				bool noH = c.queryIntAttribute("height", h);
				c.queryIntAttribute("number", number);
				if (noW || noH) {
					report.Fault("imagemap %s: a %s without width or height; skipped", name.c_str(),
						kind.c_str());
					continue;
				}
				bool const whole =
					kind == "cellgrid" ? map->cellGrid(w, h, number) : map->cellGridPadded(w, h, number);
				if (!whole) {
					report.Fault("imagemap %s: a %s of %d x %d over %d x %d passes the limit of %d "
						"cells in a map; stopped there, the rest of the map skipped", name.c_str(),
						kind.c_str(), w, h, width, height, ImageMap::kMaxCells);
					break;
				}
			} else if (kind == "cell") {
				++cellNumber;
				int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
				int cropX = 0, cropY = 0, origW = -1, origH = -1;
				bool missing = c.queryIntAttribute("x1", x1);
				missing = c.queryIntAttribute("y1", y1) || missing;
				missing = c.queryIntAttribute("x2", x2) || missing;
				missing = c.queryIntAttribute("y2", y2) || missing;
				if (missing) {
					report.Fault("imagemap %s: cell number %d lacks one of x1, y1, x2, y2; skipped",
						name.c_str(), cellNumber);
					continue;
				}
				if (!map->holdsRect(x1, y1, x2, y2)) {
					report.Fault("imagemap %s: cell number %d, (%d, %d) to (%d, %d), "
						"lies outside the picture of %d x %d; skipped", name.c_str(),
						cellNumber, x1, y1, x2, y2, width, height);
					continue;
				}
				c.queryIntAttribute("cropoffsetx", cropX);
				c.queryIntAttribute("cropoffsety", cropY);
				c.queryIntAttribute("origwidth", origW);
				c.queryIntAttribute("origheight", origH);
				map->addCell(x1, y1, x2, y2, cropX, cropY, origW, origH);
				str cellName;
				if (!c.queryStringAttribute("name", cellName))
					cellNames[cellName] =
						std::make_unique<ImageMapCellPair>(map.get(), map->getNumCells() - 1);
			} else if (kind == "fullimagecell") {
				map->addFullImageCell();
			}
		}

		cellsRead += map->getNumCells();
		enter(name, std::move(map));
	}

	sourcePath = path;
	auto null = std::make_unique<ImageMap>(str("0null"));
	null->setNullPiece(true);
	null->addCell(0, 0, 10, 10, 0, 0, -1, -1);
	cellNames["0null"] = std::make_unique<ImageMapCellPair>(null.get(), 0);
	enter("0null", std::move(null));
	return true;
}

} // namespace OvGUI
