#pragma once

// Shared fixture of the body tests: the character fixture with the recording renderer, an
// image map "body" (the cells "torso" 20 x 30, "head" 16 x 16, "arm" 8 x 20, the shadow
// "character_shadow" 40 x 16, the reticle icon "target" 8 x 8, "particle1" to "particle4"
// 8 x 8 and a ground tile "ground" 40 x 40), an animation of every type for each of the
// three pieces "torso", "head" and "arm" (named piece + "_" + type name, two frames over
// 1 s, the looping ones all but the dying types), and piece definitions and bundles given as
// text.

#include "characters_testutil.h"
#include "toolkit/pictures/sprites_testutil.h"

#include "game/characters/charactermultipieces.h"
#include "game/characters/characterpiece.h"
#include "game/characters/characterpieceanimtypes.h"
#include "game/characters/characterpiecedef.h"
#include "game/characters/characterpiecedefs.h"
#include "game/story/cheats.h"
#include "mkanims.h"
#include "render/texture.h"
#include "toolkit/pictures/animation.h"
#include "toolkit/pictures/animationdefs.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemaps.h"

#include <gtest/gtest.h>

#include <string>

namespace bodytest {

inline char const kBodyMapsXml[] = R"(<imagemaps>
  <imagemap name="body" width="256" height="256">
    <cell name="torso" x1="0" y1="0" x2="20" y2="30"/>
    <cell name="head" x1="20" y1="0" x2="36" y2="16"/>
    <cell name="arm" x1="40" y1="0" x2="48" y2="20"/>
    <cell name="character_shadow" x1="0" y1="40" x2="40" y2="56"/>
    <cell name="target" x1="50" y1="0" x2="58" y2="8"/>
    <cell name="particle1" x1="60" y1="0" x2="68" y2="8"/>
    <cell name="particle2" x1="70" y1="0" x2="78" y2="8"/>
    <cell name="particle3" x1="80" y1="0" x2="88" y2="8"/>
    <cell name="particle4" x1="90" y1="0" x2="98" y2="8"/>
    <cell name="ground" x1="0" y1="60" x2="40" y2="100"/>
  </imagemap>
</imagemaps>
)";

// The drawing priority of each piece's animations: the arm in front, the torso behind.
struct PieceKind {
	char const* name;
	int priority;
};
inline constexpr PieceKind kPieceKinds[] = {{"torso", 10}, {"head", 20}, {"arm", 30}};

// The description of every animation of the three pieces.
inline std::string BodyAnimationsText()
{
	std::string text;
	CharacterPieceAnimTypes* types = CharacterPieceAnimTypes::instance();
	for (PieceKind const& k : kPieceKinds) {
		for (int t = 0; t < CharacterPieceAnimTypes::kNumTypes; ++t) {
			std::string const type = types->getAnimTypeName(t).c_str();
			bool const dying = t <= CharacterPieceAnimTypes::kDieLeftUp;
			text += std::string("anim ") + k.name + "_" + type + " time=1"
			      + (dying ? "" : " loop") + " priority=" + std::to_string(k.priority) + "\n";
			text += std::string("frame ") + k.name + "\nframe " + k.name + "\n";
		}
	}
	// Two more of other timing and of a second priority in the middle of the loop.
	text += "anim slow time=2 loop\nframe torso\nframe torso\n";
	text += "anim turning time=1 loop priority=5\nframe arm priority=40\nframe arm\n";
	return text;
}

// "piecedef" elements mapping every type of a piece to that piece's animation.
inline std::string FullPieceDef(std::string const& defName, std::string const& piece)
{
	std::string xml = "<piecedef name=\"" + defName + "\">";
	CharacterPieceAnimTypes* types = CharacterPieceAnimTypes::instance();
	for (int t = 0; t < CharacterPieceAnimTypes::kNumTypes; ++t) {
		std::string const type = types->getAnimTypeName(t).c_str();
		xml += "<charanim name=\"" + type + "\" anim=\"" + piece + "_" + type + "\"/>";
	}
	return xml + "</piecedef>";
}

class BodyTest : public chartest::CharactersTest {
protected:
	void SetUp() override
	{
		chartest::CharactersTest::SetUp();
		recording = std::make_unique<spritetest::Recording>();
		file("graphics/imagemaps.xml", kBodyMapsXml);
		OvGUI::ImageMaps::instance()->get("body")->setPictureTexture(
			TTexture::Create(256, 256, true));
		std::string bytes, error;
		ASSERT_TRUE(AnimationTextToBinary(BodyAnimationsText(), &bytes, &error)) << error;
		file("animationdefs.bin", bytes);
		ASSERT_NE(OvGUI::AnimationDefs::instance()->get("torso_walk_up"), nullptr);
		window.setSpriteLeft(0);
		window.setSpriteTop(0);
	}
	void TearDown() override
	{
		CharacterMultiPieces::deleteInstance();
		CharacterPieceDefs::deleteInstance();
		CharacterPieceAnimTypes::deleteInstance();
		OvGUI::AnimationDefs::deleteInstance();
		OvGUI::ImageMaps::deleteInstance();
		Cheats::deleteInstance();
		recording.reset();
		chartest::CharactersTest::TearDown();
	}

	// The definitions "torso", "head" and "arm" (every type), then the extra elements.
	void pieceDefs(std::string const& extra = "")
	{
		std::string xml = "<characterpiecedefs>";
		for (PieceKind const& k : kPieceKinds)
			xml += FullPieceDef(k.name, k.name);
		file("characterpiecedefs.xml", xml + extra + "</characterpiecedefs>");
		CharacterPieceDefs::deleteInstance();
	}

	static OvGUI::AnimationDef* anim(char const* name)
	{
		return OvGUI::AnimationDefs::instance()->get(name);
	}
	// The animation a layer plays, "" for none.
	static std::string playing(CharacterPiece const* p)
	{
		OvGUI::Animation* a = p->getAnimation();
		if (!a)
			return "";
		for (auto const& [name, def] : OvGUI::AnimationDefs::instance()->getDefs()) {
			if (def.get() == a->getAnimationDef())
				return name.c_str();
		}
		return "?";
	}

	std::vector<spritetest::Quad> quads() const { return recording->quads(); }

	std::unique_ptr<spritetest::Recording> recording;
};

} // namespace bodytest
