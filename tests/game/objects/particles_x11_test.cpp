// A cannon shot's particles on a real window with the OpenGL back end and the demo atlas: the
// frame is read back and compared with the picture kept in tests/data/golden. Run with
// QM_UPDATE_GOLDEN=1 to write the picture anew (then look at it before keeping it).
#include "game/objects/particleengine.h"
#include "game/realwindow_testutil.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/files/random.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A page over the whole screen whose sprite space is its pixels, with a particle engine of
// the session's main size over it, drawn after the page.
class ParticlePage : public OvGUI::Window {
public:
	ParticlePage()
	{
		setName("particles");
		setUseVirtCoordPos(true, true);
		setUseVirtCoordDim(true, true);
		setVirtSize(1, 1);
		setSpriteLeft(0);
		setSpriteTop(0);
		engine = std::make_unique<ParticleEngine>(this, 300);
	}

	void updateSelf() override
	{
		OvGUI::Window::updateSelf();
		engine->update();
	}
	void draw() override
	{
		if (!isVisible())
			return;
		OvGUI::Window::draw();
		engine->draw();
	}

	ParticleEngine& getEngine() { return *engine; }

private:
	std::unique_ptr<ParticleEngine> engine;
};

class ParticlesX11Test : public gametest::DemoPageTest<ParticlePage> {
protected:
	ParticlesX11Test() : DemoPageTest("particles") {}
};

TEST_F(ParticlesX11Test, ACannonShotMatchesItsPicture)
{
	OvGUI::ImageMapCellPair* cell = OvGUI::ImageMaps::instance()->getCell("particle0");
	ASSERT_NE(cell, nullptr);
	ASSERT_TRUE(cell->getImageMap()->isResident());
	// Laid out, then the shot on the seeded random source.
	frame();
	OvGUI::Random::instance()->seed(20261215);
	page->getEngine().createCannonParticles(360, 340, false);
	ASSERT_EQ(page->getEngine().getActiveCount(), 53);
	// 0.4 s of 16 ms frames: the burst is still above the muzzle, the puffs on their way.
	for (int i = 0; i < 25; ++i)
		frame();
	ASSERT_EQ(page->getEngine().getActiveCount(), 53);

	std::vector<TColor32> pixels;
	ASSERT_NO_FATAL_FAILURE(
		gametest::DrawManagerFrame(kWidth, kHeight, TColor(0.22f, 0.30f, 0.38f, 1.0f), &pixels));

	// Within 2 per channel, but for a handful of edge pixels.
	goldentest::ExpectMatchesGolden("cannonparticles.png", kWidth, kHeight, pixels, 2, 40);
}

} // namespace
