/*
 * Keeps animation definitions by name and fills them from a binary file. The shared instance is
 * made and read on the first call of instance(), while makeDetached() gives a separate, empty set
 * that the caller owns. Reading resolves each frame's cell name through the image maps, so those
 * must be there first. The set owns its definitions, and get() only lends them out.
 */
#include "toolkit/animationdefs.h"

#include "base/debug.h"
#include "toolkit/binaryfile.h"
#include "toolkit/imagemaps.h"
#include "toolkit/manager.h"
#include "toolkit/pathnames.h"

namespace OvGUI {

namespace {

// The start-up load bar advances once per this many definitions.
constexpr int kDefsPerLoadStep = 800;

} // namespace

std::unique_ptr<AnimationDefs> AnimationDefs::sInstance;

AnimationDefs* AnimationDefs::instance()
{
	if (!sInstance) {
		ImageMaps* maps = ImageMaps::instance();
		sInstance.reset(new AnimationDefs());
		sInstance->path = Pathnames::instance()->getEditableAssets() + "animationdefs.bin";
		// A failed read still leaves an instance with whatever was read, so later calls don't try
		// the file again.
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

// Gives null for an unknown name. The pointer lasts until the set is destroyed or a later read
// replaces that name.
AnimationDef* AnimationDefs::get(str name) const
{
	auto it = defs.find(name);
	return it == defs.end() ? nullptr : it->second.get();
}

// Adds to the definitions already held and doesn't clear them. On damage it returns false but
// keeps those completed before it.
bool AnimationDefs::readBinary(str file, ImageMaps const& maps)
{
	BinaryFile in;
	if (!in.openReadFile(file))
		return false;
	in.readInt(); // version
	int32_t const defCount = in.readInt();
	if (!in.countFits(defCount, kMinDefBytes)) {
		WriteDbgError("AnimationDefs: %s: damaged (definition count)", file.c_str());
		in.close();
		return false;
	}
	for (int32_t d = 0; d < defCount; ++d) {
		auto def = std::make_unique<AnimationDef>();
		str const name = in.readString();
		def->setTime(in.readDouble());
		def->setLooping(in.readBoolean());
		def->setPriority(in.readInt());
		int32_t const frameCount = in.readInt();
		if (in.isDamaged() || !in.countFits(frameCount, kMinFrameBytes))
			break;
		for (int32_t f = 0; f < frameCount; ++f) {
			// The fields are read one by one into locals because the file fixes their order, while
			// C++ doesn't fix the order in which call arguments are evaluated.
			str const cellName = in.readString();
			double const time = in.readDouble();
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
				WriteDbgError("AnimationDefs: %s: animation %s, frame %d: no image map cell %s",
					file.c_str(), name.c_str(), int(f), cellName.c_str());
			// A missing cell is logged and passed on as null, so the frame is still added with its
			// time.
			def->addFrame(cell, time, flipX, flipY, offsetX, offsetY, angle,
			              scale, interpolate, priority);
		}
		// Checked before storing, so a definition cut off by damage is dropped whole.
		if (in.isDamaged())
			break;
		def->normalizeTimes();
		defs[name] = std::move(def);
		// With 2000 definitions the bar advances twice, after the 800th and the 1600th.
		if ((d + 1) % kDefsPerLoadStep == 0)
			Manager::drawLoadBar();
	}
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
