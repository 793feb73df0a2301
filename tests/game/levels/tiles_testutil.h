#pragma once

// Shared fixture of the tile tests: a file layer in a temporary folder, the recording renderer,
// an image map "tiles" whose cells are 40 x 40 ("grass", "stone"), 40 x 60 ("tall") and
// 41 x 40 ("odd"), a tile definitions file given as text, and a window whose sprite space is
// the screen.

#include "qmlib/files/file_testutil.h"
#include "toolkit/pictures/sprites_testutil.h"

#include "base/byteorder.h"
#include "game/levels/tileelementdefs.h"
#include "toolkit/pictures/animationdefs.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/core/window.h"
#include "toolkit/files/xmldocument.h"
#include "toolkit/files/xmlelement.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace tiletest {

// Byte builders for hand-made records: an int, and a string as the binary files store it.
inline std::string Int(int32_t v)
{
	std::string out;
	AppendLE32(out, uint32_t(v));
	return out;
}

inline std::string String(std::string const& s)
{
	return Int(int32_t(s.size() + 1)) + s + std::string(1, '\0');
}

inline char const kTileMapsXml[] = R"(<imagemaps>
  <imagemap name="tiles" width="256" height="256">
    <cell name="grass" x1="0" y1="0" x2="40" y2="40"/>
    <cell name="stone" x1="40" y1="0" x2="80" y2="40"/>
    <cell name="tall" x1="80" y1="0" x2="120" y2="60"/>
    <cell name="odd" x1="120" y1="0" x2="161" y2="40"/>
  </imagemap>
</imagemaps>
)";

class TilesTest : public filetest::TFileLayerTest {
protected:
	void SetUp() override
	{
		filetest::TFileLayerTest::SetUp();
		recording = std::make_unique<spritetest::Recording>();
		TFile::AddMemoryFile("graphics/imagemaps.xml", kTileMapsXml,
		                     uint32_t(std::strlen(kTileMapsXml)));
		OvGUI::ImageMaps::instance()->get("tiles")->setPictureTexture(
			TTexture::Create(256, 256, true));
		window = std::make_unique<OvGUI::Window>();
		window->setSpriteLeft(0);
		window->setSpriteTop(0);
		recording->rec->Clear();
	}
	void TearDown() override
	{
		window.reset();
		TileElementDefs::deleteInstance();
		OvGUI::AnimationDefs::deleteInstance();
		OvGUI::ImageMaps::deleteInstance();
		OvGUI::Pathnames::deleteInstance();
		TFile::AddMemoryFile("tiledefs.xml", nullptr, 0);
		recording.reset();
		filetest::TFileLayerTest::TearDown();
	}

	// Loads the definitions table from the given "tiledef" elements.
	TileElementDefs* loadDefs(std::string const& tiledefs)
	{
		TileElementDefs::deleteInstance();
		defsXml = "<tiledefs>" + tiledefs + "</tiledefs>";
		TFile::AddMemoryFile("tiledefs.xml", defsXml.data(), uint32_t(defsXml.size()));
		return TileElementDefs::instance();
	}

	std::vector<spritetest::Quad> quads() const { return recording->quads(); }

	// The records named `tag` of a layer element read from text as the layer reader makes
	// them: the template the record names in `typeAttribute` (`typeOf` finds it, records
	// naming none are skipped), then the element's own reader.
	template <class Element, class TypeOf>
	std::vector<std::unique_ptr<Element>> readLayerRecords(std::string const& text,
	                                                       char const* tag,
	                                                       char const* typeAttribute,
	                                                       TypeOf typeOf)
	{
		Put("user/in.xml", text);
		OvGUI::XmlDocument in("user:in.xml", false);
		EXPECT_TRUE(in.isLoadOkay());
		std::vector<std::unique_ptr<Element>> records;
		OvGUI::XmlElement layer = in.getRoot();
		layer.resetIterateChildren();
		for (OvGUI::XmlElement child = layer.iterateChildren(tag); child.isValid();
		     child = layer.iterateChildren(tag)) {
			str typeName;
			child.queryStringAttribute(typeAttribute, typeName);
			auto* type = typeOf(typeName);
			if (!type)
				continue;
			records.push_back(std::make_unique<Element>(type, nullptr));
			records.back()->readXML(child);
		}
		return records;
	}

	// The records written as the children of a layer element, saved as a level file is.
	template <class Element>
	std::string writeLayerRecords(std::vector<std::unique_ptr<Element>> const& records,
	                              char const* tag)
	{
		OvGUI::XmlElement layer("layer");
		for (auto const& element : records) {
			OvGUI::XmlElement record(tag);
			element->writeXML(record);
			layer.insertEndChild(record);
		}
		OvGUI::XmlDocument out(false);
		out.setRoot(layer);
		EXPECT_TRUE(out.saveFile("user:out.xml"));
		return Disk("user/out.xml");
	}

	std::unique_ptr<spritetest::Recording> recording;
	std::unique_ptr<OvGUI::Window> window;
	std::string defsXml;
};

} // namespace tiletest
