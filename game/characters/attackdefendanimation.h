#pragma once

#include <memory>
#include <vector>

#include "base/str.h"

namespace OvGUI {
class XmlElement;
}
class SoundEffect;

// One animation choice of an exchange: a character animation type (-1 for none: the fighter
// holds en garde) and whether it plays mirrored left to right.
struct AnimationFlip {
	int animType = -1;
	bool flipX = false;
};

// How one kind of exchange looks for one pair of facings: parallel lists of attack and
// defend animations (the k-th attack goes with the k-th defence), the clash sound and the
// delays from the decision to each animation, the sound and the result of a hit.
//
// Read from one "attackdefendanimation" element of "attackdefendanimations.xml":
//
//   <attackdefendanimation type="extend" attackfacing="left" defendfacing="right"
//       attackdelay="0" defenddelay="0.1" sounddelay="0.25" resultdelay="0.3"
//       soundeffect="swordclash">
//     <attackanimation>
//       <anim animtype="fight_lunge_left" flipx="false"/>   one child per choice; its
//     </attackanimation>                                      own name is not read
//     <defendanimation>
//       <anim animtype="fight_parry_left" flipx="true"/>
//     </defendanimation>
//   </attackdefendanimation>
//
// type is "lunge_miss", "lunge_hit" or "extend"; the facings are "right", "right_down",
// "down", "left_down", "left", "left_up", "up" or "right_up". A choice lacking either
// attribute plays nothing; an unknown animation type name gives -1; an unknown or absent
// sound is silent. Several "attackanimation" ("defendanimation") children append to one list.
class AttackDefendAnimation {
public:
	AttackDefendAnimation() = default;
	AttackDefendAnimation(AttackDefendAnimation const&) = delete;
	AttackDefendAnimation& operator=(AttackDefendAnimation const&) = delete;

	// Fills the pairing from its element. False for a pairing that cannot be drawn from:
	// no attack choice, or fewer defend than attack choices.
	bool readXML(OvGUI::XmlElement& xml);
	// Appends one choice per child element of xml.
	static void readAnimFlipVector(OvGUI::XmlElement& xml,
		std::vector<std::unique_ptr<AnimationFlip>>& out);
	// Draws one attack choice at random with the defence at the same position, and gives
	// the pairing's delays and sound.
	void getAttackDefend(int& attackAnim, bool& attackFlip, double& attackDelayOut,
		int& defendAnim, bool& defendFlip, double& defendDelayOut, SoundEffect*& sound,
		double& soundDelayOut, double& resultDelayOut) const;

	// Whether a pair can be drawn: an attack choice, each with its defence.
	bool isDrawable() const
	{
		return !attackAnimations.empty() && defendAnimations.size() >= attackAnimations.size();
	}

	std::vector<std::unique_ptr<AnimationFlip>> attackAnimations;
	std::vector<std::unique_ptr<AnimationFlip>> defendAnimations;
	double attackDelay = 0;
	double defendDelay = 0;
	SoundEffect* soundEffect = nullptr; // not owned; the sound effect table's
	double soundDelay = 0;
	double resultDelay = 0;
};
