// The demo's sounds as a player hears them in the rain of "england": a new game with the hero
// on the lane by the quay, the view on him, its mix (rain, surf, the game's effects) read back
// from the loopback sound device frame by frame (20 ms frames on the fake clock). Standing, he
// hears the rain and the sea; walking, each footstep is twice as loud as they are.
#include "game/session/session_testutil.h"

#include "game/characters/charactermanager.h"
#include "game/characters/characterelement.h"
#include "game/levels/level.h"
#include "game/characters/camera.h"
#include "platform/soundmanagerdata.h"
#include "toolkit/files/random.h"
#include "game/objects/soundeffectsystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

class DemoMixTest : public sessiontest::DemoSessionTest {
protected:
	static constexpr int kRate = 44100;
	static constexpr int kFrameMs = 20;

	// One frame of the game and its 20 ms of sound.
	void frame()
	{
		Frame(kFrameMs);
		// What the sound thread does between two mixes: the loops and streams are fed.
		soundManager->InternalHandleNotifications(true);
		std::vector<int16_t> out(size_t(kRate * kFrameMs / 1000) * 2, 0);
		ASSERT_TRUE(soundManager->GetData()->RenderLoopback(out.data(), uint32_t(out.size() / 2)));
		sound.insert(sound.end(), out.begin(), out.end());
	}

	// The loudness of each 10 ms of what was heard since `from` (a sample index), as the
	// root mean square of both channels.
	std::vector<double> windows(size_t from) const
	{
		size_t const step = size_t(kRate / 100) * 2;
		std::vector<double> rms;
		for (size_t at = from; at + step <= sound.size(); at += step) {
			double sum = 0;
			for (size_t i = at; i < at + step; ++i)
				sum += double(sound[i]) * double(sound[i]);
			rms.push_back(std::sqrt(sum / double(step)));
		}
		return rms;
	}

	static double percentile(std::vector<double> v, double p)
	{
		std::sort(v.begin(), v.end());
		return v.empty() ? 0.0 : v[size_t(p * double(v.size() - 1))];
	}

	std::vector<int16_t> sound;
};

TEST_F(DemoMixTest, FootstepsStandOutOfTheRainOfEngland)
{
	game->init(kProfile, "");
	game->setAlwaysActive(true);
	OvGUI::Random::instance()->seed(7);
	CharacterElement* hero = game->getPlayerCharacter();
	Level* england = game->getLevel("england");
	ASSERT_TRUE(hero && england);
	// On the lane north of the quay, the view following him.
	game->getCharacterManager()->placeCharacter(hero, england, 0, -80);
	game->setActiveLevel(england);
	game->getCamera()->setFollowCharacter(hero, false);

	// The rain thickens for a few seconds; then he stands a while in it.
	for (int i = 0; i < 150; ++i)
		ASSERT_NO_FATAL_FAILURE(frame());
	size_t const standing = sound.size();
	for (int i = 0; i < 100; ++i)
		ASSERT_NO_FATAL_FAILURE(frame());
	double const rain = percentile(windows(standing), 0.5);
	ASSERT_GT(rain, 0.0) << "the rain is heard";

	// He walks up the lane: where each step is heard, what is heard is the step.
	std::vector<size_t> steps;
	SoundEffectSystem::setPlayListener([&](str const& effect, int, float, float) {
		if (std::string(effect.c_str()).rfind("footstep_", 0) == 0)
			steps.push_back(sound.size());
	});
	hero->playerPathfindToPos(0, -560);
	for (int i = 0; i < 100; ++i)
		ASSERT_NO_FATAL_FAILURE(frame());
	SoundEffectSystem::setPlayListener({});
	ASSERT_GE(steps.size(), 4u) << "he walked";
	std::vector<double> loudest;
	for (size_t at : steps) {
		std::vector<double> const heard = windows(at);
		loudest.push_back(*std::max_element(heard.begin(),
			heard.begin() + std::min<std::ptrdiff_t>(6, std::ptrdiff_t(heard.size()))));
	}
	double const step = percentile(loudest, 0.5);
	EXPECT_GT(step, 2.0 * rain) << "a step " << step << " in rain " << rain;
}

} // namespace
