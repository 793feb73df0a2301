/*
 * Keeps one animation pointer per type in a fixed array and fills it from XML, using the two
 * registries to turn a type's name into an index and an animation's name into a pointer.
 */
#include "game/characters/characterpiecedef.h"

#include "toolkit/pictures/animationdefs.h"
#include "toolkit/files/xmlelement.h"

OvGUI::AnimationDef* CharacterPieceDef::getAnimationDef(int type) const
{
	if (type < 0 || type >= CharacterPieceAnimTypes::kNumTypes)
		return nullptr;
	return animationDefs[type];
}

void CharacterPieceDef::setAnimationDef(int type, OvGUI::AnimationDef* def)
{
	if (type >= 0 && type < CharacterPieceAnimTypes::kNumTypes)
		animationDefs[type] = def;
}

void CharacterPieceDef::readXML(OvGUI::XmlElement& element)
{
	CharacterPieceAnimTypes* types = CharacterPieceAnimTypes::instance();
	OvGUI::AnimationDefs* anims = OvGUI::AnimationDefs::instance();
	element.resetIterateChildren();
	for (OvGUI::XmlElement child = element.iterateChildren("charanim"); child.isValid();
	     child = element.iterateChildren("charanim")) {
		str typeName;
		child.queryStringAttribute("name", typeName);
		int const type = types->getAnimTypeFromString(typeName);
		// An unknown type comes back as -1, which must not reach the array below.
		if (type < 0)
			continue;
		str animName;
		if (child.queryStringAttribute("anim", animName) != 0) // 0: read
			continue;
		// An unknown animation leaves the slot alone, so an earlier entry for the same type stays
		// in force.
		if (OvGUI::AnimationDef* def = anims->get(animName))
			animationDefs[type] = def;
	}
}
