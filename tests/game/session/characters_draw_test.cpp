// The body's animation mode in a session: standing restarts the stand clock only when the
// body switches to it, dying keeps its own.
#include "game/session/session_testutil.h"

#include "game/characters/characterelement.h"

#include <gtest/gtest.h>

namespace {

using CharacterAnimModeTest = sessiontest::DemoSessionTest;

TEST_F(CharacterAnimModeTest, StandingRestartsTheStandClockOnlyWhenTheBodySwitchesToIt)
{
	struct Case {
		char const* calls; // s stand, d die
		int animMode;
		double timeInAnimMode;
	} const cases[] = {
		{"", 0, 10000.0},
		{"s", 2, 0.0},
		{"d", 4, 10000.0},
		{"ds", 2, 0.0},
		{"sd", 4, 0.0},
	};
	for (Case const& k : cases) {
		SCOPED_TRACE(k.calls);
		CharacterElement c(nullptr);
		for (char const* p = k.calls; *p; ++p)
			*p == 's' ? c.playStandAnimation() : c.playDieAnimation();
		EXPECT_EQ(c.getAnimMode(), k.animMode);
		EXPECT_EQ(c.getTimeInAnimMode(), k.timeInAnimMode);
	}
}

} // namespace
