#include "toolkit/pictures/animationdefs.h"

#include "base/dbgfilereport.h"
#include "base/debug.h"
#include "files/file.h"
#include "toolkit/files/binaryfile.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/core/manager.h"
#include "toolkit/files/pathnames.h"

#include <cmath>
#include <limits>

namespace OvGUI {

namespace {

// The start-up load bar advances once per this many definitions.
constexpr int kDefsPerLoadStep = 800;

// Times read from the file that are not numbers. Such a time would make every comparison
// of the animation clock false and every duration computed from it NaN, so it is replaced:
// NaN by 0, an infinity by the largest finite time of its sign. The first is remembered for
// the one line that reports them all.
class TimeCheck {
public:
	double check(double time, str const& animation)
	{
		if (std::isfinite(time))
			return time;
		if (bad++ == 0)
			first = animation;
		if (std::isnan(time))
			return 0.0;
		return time > 0.0 ? std::numeric_limits<double>::max()
		                  : -std::numeric_limits<double>::max();
	}

	void report(str const& file) const
	{
		if (bad > 0)
			WriteDbgError("AnimationDefs: %s: %d animation time(s) not a finite number, the first "
				"in animation %s; NaN read as 0, an infinity as the largest time", file.c_str(),
				bad, first.c_str());
	}

private:
	int bad = 0;
	str first;
};

} // namespace

std::unique_ptr<AnimationDefs> AnimationDefs::sInstance;

AnimationDefs* AnimationDefs::instance()
{
	if (!sInstance) {
		ImageMaps* maps = ImageMaps::instance();
		sInstance.reset(new AnimationDefs());
		sInstance->path = Pathnames::instance()->getEditableAssets() + "animationdefs.bin";
		sInstance->readBinary(sInstance->path, *maps);
	}
	return sInstance.get();
}

void AnimationDefs::deleteInstance()
{
	sInstance.reset();
}

std::unique_ptr<AnimationDefs> AnimationDefs::makeDetached()
{
	return std::unique_ptr<AnimationDefs>(new AnimationDefs());
}

AnimationDefs::~AnimationDefs() = default;

AnimationDef* AnimationDefs::get(str name) const
{
	auto it = defs.find(name);
	return it == defs.end() ? nullptr : it->second.get();
}

bool AnimationDefs::readBinary(str file, ImageMaps const& maps)
{
	BinaryFile in;
	if (!in.openReadFile(file, BinaryFile::kMaxFileSize, "Animations")) {
		// A program may run without animations (the game tells their absence at its start);
		// a folder or an unreadable file in their place is never right, and one too large
		// has been named.
		if (!in.wasTooLarge() && TFile::WhyUnreadable(file) != str("missing"))
			TFile::ReportUnreadable("Animations", file);
		return false;
	}
	// Frames whose cells are missing are kept without a picture; all of them are one line (a
	// missing image-map file leaves every frame without its cell).
	TDbgFileReport cells("AnimationDefs", file);
	in.readInt(); // version
	int32_t const defCount = in.readInt();
	if (!in.countFits(defCount, kMinDefBytes)) {
		WriteDbgError("AnimationDefs: %s: damaged (definition count)", file.c_str());
		in.close();
		return false;
	}
	TimeCheck times;
	for (int32_t d = 0; d < defCount; ++d) {
		auto def = std::make_unique<AnimationDef>();
		str const name = in.readString();
		def->setTime(times.check(in.readDouble(), name));
		def->setLooping(in.readBoolean());
		def->setPriority(in.readInt());
		int32_t const frameCount = in.readInt();
		if (in.isDamaged() || !in.countFits(frameCount, kMinFrameBytes))
			break;
		for (int32_t f = 0; f < frameCount; ++f) {
			str const cellName = in.readString();
			double const time = times.check(in.readDouble(), name);
			bool const flipX = in.readBoolean();
			bool const flipY = in.readBoolean();
			int32_t const offsetX = in.readInt();
			int32_t const offsetY = in.readInt();
			float const angle = in.readFloat();
			float const scale = in.readFloat();
			bool const interpolate = in.readBoolean();
			int32_t const priority = in.readInt();
			ImageMapCellPair* const cell = maps.getCell(cellName);
			if (!cell)
				cells.Fault("animation %s, frame %d: no image map cell %s", name.c_str(), int(f),
					cellName.c_str());
			def->addFrame(cell, time, flipX, flipY, offsetX, offsetY, angle,
			              scale, interpolate, priority);
		}
		if (in.isDamaged())
			break;
		def->normalizeTimes();
		defs[name] = std::move(def);
		if ((d + 1) % kDefsPerLoadStep == 0)
			Manager::drawLoadBar();
	}
	times.report(file);
	bool const damaged = in.isDamaged();
	in.close();
	if (damaged) {
		WriteDbgError("AnimationDefs: %s: damaged, definitions after the damage dropped",
		         file.c_str());
		return false;
	}
	return true;
}

} // namespace OvGUI
