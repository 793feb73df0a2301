// STAND-IN bodies of the settings operations the options dialog needs until the settings are
// built in full: the footprint guide switch, the version tag and a writer of "options.xml"
// with the file's layout (the fields the stand-in settings do not keep are written with their
// defaults).
#include "game/screens/options.h"

#include "toolkit/pathnames.h"
#include "toolkit/xmldocument.h"
#include "toolkit/xmlelement.h"

namespace {

bool gFootprintGuideVisible = true;

} // namespace

bool Options::getFootprintGuideVisible() const
{
	return gFootprintGuideVisible;
}

void Options::setFootprintGuideVisible(bool visible)
{
	gFootprintGuideVisible = visible;
}

str Options::getCurrentKeyShortVersion() const
{
	return "ov";
}

void Options::writeXML()
{
	OvGUI::XmlElement root("options");
	root.setAttribute("lih", installPrefix);
	OvGUI::XmlElement display("display");
	display.setAttribute("width", 800);
	display.setAttribute("height", 600);
	display.setAttribute("depth", depth);
	display.setBoolAttribute("windowed", windowed);
	root.insertEndChild(display);
	OvGUI::XmlElement control("control");
	control.setDoubleAttribute("sensitivity", 0.5);
	control.setBoolAttribute("joystickon", false);
	root.insertEndChild(control);
	OvGUI::XmlElement sound("sound");
	sound.setDoubleAttribute("musicvolume", musicVolume);
	sound.setDoubleAttribute("effectvolume", soundEffectVolume);
	root.insertEndChild(sound);
	OvGUI::XmlElement footprint("footprint");
	footprint.setBoolAttribute("on", gFootprintGuideVisible);
	root.insertEndChild(footprint);
	OvGUI::XmlDocument doc(false);
	doc.setRoot(root);
	doc.saveFile(OvGUI::Pathnames::instance()->getPreferences() + str("options.xml"));
}
