#include "text/fontdata.h"

#include <cstring>

#include "text/defaultfont.h"
#include "files/file.h"
#include "text/mvec.h"
#include "base/debug.h"

TFontData::TFontData() = default;

TFontData::~TFontData() = default;

TMvecFont* TFontData::GetMvec(str name)
{
	auto const found = mFonts.find(name);
	if (found != mFonts.end())
		return found->second.get();
	auto const standIn = mStandIns.find(name);
	if (standIn != mStandIns.end())
		return standIn->second;

	TMvecFont* font = nullptr;
	if (name == str(kDefaultName)) {
		font = MakeDefaultFont();
	} else if (name == str(kFallbackFile)) {
		font = LoadFile(name);
		// Set before the built-in font can take the missing file's place, so that OpenedFallback
		// can tell the two apart under this key.
		mFallbackOpened = font != nullptr;
		if (!font)
			font = MakeDefaultFont();
	} else {
		font = LoadFile(name);
		if (!font) {
			if (TMvecFont* const fallback = OpenedFallback()) {
				// A bare pointer, since the fallback file's entry in mFonts owns the font; a
				// second owner would delete it twice.
				mStandIns.emplace(name, fallback);
				return fallback;
			}
			font = MakeDefaultFont();
		}
	}
	mFonts.emplace(name, std::unique_ptr<TMvecFont>(font));
	return font;
}

TMvecFont* TFontData::OpenedFallback()
{
	auto const found = mFonts.find(str(kFallbackFile));
	if (found != mFonts.end())
		return mFallbackOpened ? found->second.get() : nullptr;
	TMvecFont* const font = LoadFile(kFallbackFile);
	if (!font)
		return nullptr;
	mFonts.emplace(str(kFallbackFile), std::unique_ptr<TMvecFont>(font));
	mFallbackOpened = true;
	return font;
}

TMvecFont* TFontData::MakeDefaultFont()
{
	unsigned char* bytes = new unsigned char[kDefaultFontSize];
	std::memcpy(bytes, kDefaultFont, kDefaultFontSize);
	return new TMvecFont(bytes, kDefaultFontSize);
}

TMvecFont* TFontData::LoadFile(str name)
{
	TFileHandle file = qm_open(name.c_str(), kFileReadBinary);
	if (!file)
		return nullptr;
	qm_seek(file.get(), 0, kSeekEnd);
	int64_t size = qm_tell(file.get());
	qm_seek(file.get(), 0, kSeekStart);
	if (size < 0)
		size = 0;
	if (size > kMaxFontFileSize) {
		WriteDbgError("Font file %s is damaged (%lld bytes, more than %lld); its text uses the "
			"fallback font", name.c_str(), static_cast<long long>(size),
			static_cast<long long>(kMaxFontFileSize));
		return new TMvecFont(nullptr, 0);
	}
	// One spare byte keeps the array non-empty for an empty file.
	unsigned char* bytes = new unsigned char[size_t(size) + 1];
	size_t const got = qm_read(file.get(), bytes, size_t(size));

	// Takes the count the read returned, not the measured size, so a short read adds no unwritten
	// bytes.
	TMvecFont* font = new TMvecFont(bytes, uint32_t(got));
	if (font->IsDamaged())
		WriteDbgError("Font file %s is damaged (%s); its text uses the fallback font", name.c_str(),
			font->GetDamage().c_str());
	else if (!font->GetFlaw().empty())
		WriteDbgError("Font file %s is damaged (%s); the glyph is drawn up to there", name.c_str(),
			font->GetFlaw().c_str());
	return font;
}
