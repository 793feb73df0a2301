/*
 * Reads how one exchange between two fighters looks and later draws a matching attack and defence
 * from it at random. readXML stores the delays and the sound and fills two lists through
 * readAnimFlipVector; the lists belong together by position. getAttackDefend indexes both with one
 * number, so isDrawable has to hold first: readXML returns it, and the draw tests it again.
 */
#include "game/characters/attackdefendanimation.h"

#include "game/characters/characterpieceanimtypes.h"
#include "game/objects/soundeffectsystem.h"
#include "toolkit/files/utils.h"
#include "toolkit/files/xmlelement.h"

void AttackDefendAnimation::readAnimFlipVector(OvGUI::XmlElement& xml,
	std::vector<std::unique_ptr<AnimationFlip>>& out)
{
	xml.resetIterateChildren();
	for (OvGUI::XmlElement child = xml.iterateChildren(); child.isValid();
		 child = xml.iterateChildren()) {
		auto entry = std::make_unique<AnimationFlip>();
		str name;
		bool flip = false;
		// Queries answer false when they found the attribute.
		bool const hasName = !child.queryStringAttribute("animtype", name);
		bool const hasFlip = !child.queryBoolAttribute("flipx", flip);
		if (hasName && hasFlip) {
			entry->animType = CharacterPieceAnimTypes::instance()->getAnimTypeFromString(name);
			entry->flipX = flip;
		}
		// A choice lacking an attribute is still appended, as -1 and unflipped: skipping it would
		// shift the later ones against their partners in the other list.
		out.push_back(std::move(entry));
	}
}

bool AttackDefendAnimation::readXML(OvGUI::XmlElement& xml)
{
	xml.queryDoubleAttribute("attackdelay", attackDelay);
	xml.queryDoubleAttribute("defenddelay", defendDelay);
	xml.queryDoubleAttribute("sounddelay", soundDelay);
	xml.queryDoubleAttribute("resultdelay", resultDelay);
	str sound;
	if (!xml.queryStringAttribute("soundeffect", sound))
		soundEffect = SoundEffectSystem::instance()->getSoundEffect(sound);
	xml.resetIterateChildren();
	for (OvGUI::XmlElement child = xml.iterateChildren(); child.isValid();
		 child = xml.iterateChildren()) {
		str const name = child.getName();
		if (name == str("attackanimation"))
			readAnimFlipVector(child, attackAnimations);
		else if (name == str("defendanimation"))
			readAnimFlipVector(child, defendAnimations);
	}
	// The lists stay filled on false: three attacks with two defences are refused but kept.
	return isDrawable();
}

void AttackDefendAnimation::getAttackDefend(int& attackAnim, bool& attackFlip,
	double& attackDelayOut, int& defendAnim, bool& defendFlip, double& defendDelayOut,
	SoundEffect*& sound, double& soundDelayOut, double& resultDelayOut) const
{
	attackAnim = defendAnim = -1;
	attackFlip = defendFlip = false;
	// A pairing refused while reading never reaches here; this only keeps a hand-made one
	// from indexing past its lists.
	if (isDrawable()) {
		// Relies on randomInt leaving out its upper bound. With two attacks and three defences i
		// is 0 or 1, and the third defence is never drawn.
		int const i = OvGUI::randomInt(0, int(attackAnimations.size()));
		attackAnim = attackAnimations[size_t(i)]->animType;
		attackFlip = attackAnimations[size_t(i)]->flipX;
		defendAnim = defendAnimations[size_t(i)]->animType;
		defendFlip = defendAnimations[size_t(i)]->flipX;
	}
	attackDelayOut = attackDelay;
	defendDelayOut = defendDelay;
	sound = soundEffect;
	soundDelayOut = soundDelay;
	resultDelayOut = resultDelay;
}
