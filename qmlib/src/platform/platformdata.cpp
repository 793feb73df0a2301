#include "platform/platformdata.h"
#include "platform/soundmanagerdata.h"

#include "files/assetmanager.h"
#include "files/file.h"
#include "text/minivecdraw.h"
#include "text/minivecrenderersink.h"
#include "app/platform.h"
#include "sound/soundmanager.h"
#include "xml/stringtable.h"
#include "text/textgraphic.h"
#include "base/timesource.h"
#include "window/windowmanager.h"
#include "platform/bundle.h"
#include "base/debug.h"
#include "platform/closewatchdog.h"
#include "platform/folders.h"
#include "platform/platformsteps.h"

#include <SDL.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>
#include <unistd.h>

TPlatformData::TPlatformData(int argc, char const* const* argv, bool /*flag*/)
	: mArguments(JoinArguments(argc, argv))
{
	std::srand(unsigned(std::time(nullptr)));
	PlatformStep("seed");
	// Sound managers and streams are made with OpenAL from now on.
	TSoundManagerData::Register();

	// Names starting with "::" and the assets tree are found relative to the resources
	// folder, which therefore becomes the current folder. The built-in files are offered
	// on every scan.
	str resources = TFolders::Resources();
	if (chdir(resources.c_str()) != 0)
		WriteDbgError("TPlatformData: cannot enter the resources folder %s: %s", resources.c_str(),
			std::strerror(errno));
	TFile::SetRegisterFilesHook(&TPlatform::RegisterFiles);
	TFile::ScanForResources();
	PlatformStep("resource scan");

	mWindowManager = new TWindowManager();
	PlatformStep("window manager");
	mAssetManager = new TAssetManager();
	TAssetManager::SetInstance(mAssetManager);
	PlatformStep("asset manager");
	mStringTable = new TStringTable();
	PlatformStep("string table");

	TTimeSource::StartProgramClock();

	// The folders carry the configured names only when the game asked for them; otherwise
	// the product's own name and the framework's publisher.
	bool useConfigured = TPlatform::GetConfig("mac_fix_common_and_user_dirs", "").length() > 0;
	str game = TPlatform::GetConfig(TPlatform::kGameName, "");
	if (!useConfigured || game.length() == 0)
		game = GetBundleName();
	str publisher = TPlatform::GetConfig(TPlatform::kPublisherName, "");
	if (!useConfigured || publisher.length() == 0)
		publisher = "Quillmoor";
	// Per-user folders only: the common folder is shared between the profiles of this user,
	// never between users, so nothing is made writable for others.
	mCommonDir = TFolders::Common(publisher, game);
	mDesktopDir = TFolders::Desktop();
	mUserDir = TFolders::User(publisher, game);
	PlatformStep("folders");

	mVersion = GetBundleVersion();
	ResetDbg(mUserDir.c_str());
	mTitle = game;
}

TPlatformData::~TPlatformData()
{
	TeardownDisplay();
	// What the platform has not released already.
	delete mWindowManager;
	mWindowManager = nullptr;
	delete mSoundManager;
	mSoundManager = nullptr;
	mTasks.DestroyAll();
	DeleteGlyphRasteriser();
	delete mStringTable;
	mStringTable = nullptr;
	if (mAssetManager && TAssetManager::GetInstance() == mAssetManager)
		TAssetManager::SetInstance(nullptr);
	delete mAssetManager;
	mAssetManager = nullptr;
	// A request to close that this platform's main loop did not answer has nobody left to
	// answer it: it does not stop the scripts of a platform made after this one.
	TCloseWatchdog::Answered();
	PlatformStep("platform data");
}

void TPlatformData::CreateGlyphRasteriser()
{
	if (mGlyphRasteriser)
		return;
	mGlyphRasteriser = new TQmMiniVecDraw();
	mGlyphRasteriser->Calibrate();
	mGlyphSink = std::make_unique<TMiniVecRendererSink>();
	mGlyphRasteriser->SetLineSink(mGlyphSink.get());
	TTextGraphic::SetRasteriser(mGlyphRasteriser);
}

void TPlatformData::DeleteGlyphRasteriser()
{
	// The text graphics must not reach for a rasteriser that is gone.
	if (mGlyphRasteriser && TTextGraphic::GetInstalledRasteriser() == mGlyphRasteriser)
		TTextGraphic::SetRasteriser(nullptr);
	delete mGlyphRasteriser;
	mGlyphRasteriser = nullptr;
	mGlyphSink.reset();
}

str TPlatformData::GetProductName() const
{
	str name = GetBundleName();
	name.downcase();
	return name;
}

void TPlatformData::Sleep(uint32_t milliseconds)
{
	std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

str TPlatformData::JoinArguments(int argc, char const* const* argv)
{
	str joined;
	for (int i = 1; i < argc && argv; ++i) {
		if (!argv[i])
			continue;
		joined += str(argv[i]);
		joined += ' ';
	}
	return joined;
}

void TPlatformData::InvalidateScreen()
{
	// The cursor is drawn with the frame: without a new frame it stays where it was.
	if (TWindowManager* manager = TWindowManager::GetInstance())
		manager->InvalidateScreen();
}
