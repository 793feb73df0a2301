#include "app/platform.h"

#include "files/assetmanager.h"
#include "base/config.h"
#include "base/event.h"
#include "files/file.h"
#include "online/gamestate.h"
#include "online/metrics.h"
#include "text/minivecdraw.h"
#include "render/renderer.h"
#include "window/screen.h"
#include "sound/soundmanager.h"
#include "xml/stringtable.h"
#include "base/task.h"
#include "text/textgraphic.h"
#include "base/timesource.h"
#include "window/windowmanager.h"
#include "script/windowscript.h"
#include "gl/gldisplaybackend.h"
#include "platform/closewatchdog.h"
#include "platform/computerid.h"
#include "platform/curlhttp.h"
#include "online/simplehttp.h"
#include "base/debug.h"
#include "platform/oggdatasource.h"
#include "platform/platformdata.h"
#include "platform/platformsteps.h"
#include "platform/systemcursor.h"

TPlatform* TPlatform::sInstance = nullptr;

namespace {

constexpr char kSystemCursorName[] = "__systemcursor__.png";
// How long the exit waits for HTTP requests given up earlier.
constexpr uint32_t kHttpExitBoundMs = 2000;

// Merges every file directly in the folder of the prefix ("user:", "common:") whose name
// begins with "string" and contains ".xml", in name order.
void MergeStringTables(TStringTable& table, char const* prefix)
{
	str const start(prefix);
	str cursor;
	while (TFile::GetNextFile(start, &cursor, false)) {
		str name = cursor.substr(start.length());
		if (name.find(str("string")) == 0 && name.find(str(".xml")) != str::kNotFound)
			table.MergeStringTable(cursor);
	}
}

} // namespace

TPlatform::TPlatform(TPlatformData* data)
{
	sInstance = this;
	PlatformStep("platform");
	// The window code draws through OpenGL, which it reaches only through this registration.
	RegisterGLBackEnd();
	SetConfig("memorymax", "100000000");
	SetConfig("texturememorymax", "100000000");
	if (data && data->mArguments.find(str("--stringtest")) != str::kNotFound)
		SetConfig("stringtest", "1");
	SetConfig("utf8modeinit", GetConfig(kUTF8Mode, ""));
	mData.reset(data);
	if (!mData)
		return;
	// All text is laid out with the platform's one font registry.
	TTextGraphic::SetFontData(&mData->mFonts);
	// The renderer's statistics overlay writes with a text graphic.
	TTextGraphic::InstallRendererOverlay();

	uint32_t key[4];
	for (uint32_t& word : key) {
		uint32_t a = uint32_t(std::rand());
		uint32_t b = uint32_t(std::rand());
		uint32_t c = uint32_t(std::rand());
		word = a * b * 8u + (c >> 3);
	}
	mData->mRandom.SeedArray(key, 4);

	// The window script owns a fresh Lua state; the window manager hands its task to the
	// platform task list, which owns it from then on.
	TWindowScript::SetStringLookup([](str label, str const (&params)[5]) {
		TPlatform* platform = TPlatform::GetInstance();
		TStringTable* table = platform ? platform->GetStringTable() : nullptr;
		return table ? table->GetString(label, 5, params) : label;
	});
	if (mData->mWindowManager)
		mData->mWindowManager->AttachWindowScript(new TWindowScript(nullptr));
	PlatformStep("window script");

	SetConfig(kComputerId, qmGetComputerId(mData->mCommonDir));
	ReadSettingsFile();
	PlatformStep("settings");

	TFile::mUserDir = mData->mUserDir;
	TFile::mCommonDir = mData->mCommonDir;
	TFile::mDesktopDir = mData->mDesktopDir;
	if (IsEnabled(kPrevisk))
		TFile::mPrevisk = true;
	TFile::ScanForResources();
	PlatformStep("resource scan");

	if (mData->mStringTable) {
		if (mData->mStringTable->LoadStringTable("strings.xml") && mData->mWindowManager)
			mData->mWindowManager->EnableStringTable(true);
		MergeStringTables(*mData->mStringTable, "user:");
		MergeStringTables(*mData->mStringTable, "common:");
	}
	PlatformStep("strings");

	str product = mData->GetProductName();
	mData->Init();
	WriteDbg("%s, version %s.", product.c_str(), mData->GetVersion().c_str());
	SetConfig(kGameName, product);
	SetConfig(kGameVersion, mData->GetVersion());
	PlatformStep("version");

	TOggDataSource::Register();
	PlatformStep("sound source");

	// HTTP requests (exit statistics, high scores) go through libcurl.
	RegisterCurlHttpBackEnd();

	// The game-state store, with its script functions in the window script, and at most one
	// metrics handler.
	TGameState::GetInstance();
	if (IsEnabled(kPrevisk)) {
		TGameState::RegisterHandler(PreviskHandlerFactory());
		PlatformStep("previsk handler");
	} else if (IsEnabled(kPostMetrics)) {
		TGameState::RegisterHandler(PostMetricsHandlerFactory());
		PlatformStep("metrics handler");
	}
}

TPlatform::~TPlatform()
{
	if (mData) {
		delete mData->mWindowManager;
		mData->mWindowManager = nullptr;
		PlatformStep("~window manager");
		mData->mTasks.DestroyAll();
		PlatformStep("~platform tasks");
		delete mData->mSoundManager;
		mData->mSoundManager = nullptr;
		PlatformStep("~sound manager");
		if (mData->mGlyphRasteriser) {
			mData->DeleteGlyphRasteriser();
			PlatformStep("~glyph rasteriser");
		}
	}
	TRenderer::DeleteInstance();
	PlatformStep("~renderer");
	sInstance = nullptr;
	TWindowScript::SetStringLookup(nullptr);
	if (mData) {
		delete mData->mStringTable;
		mData->mStringTable = nullptr;
		PlatformStep("~string table");
		TAssetManager::SetInstance(nullptr);
		delete mData->mAssetManager;
		mData->mAssetManager = nullptr;
		PlatformStep("~asset manager");
	}
	if (mData && TTextGraphic::GetInstalledFontData() == &mData->mFonts)
		TTextGraphic::SetFontData(nullptr);
	mData.reset();
	if (IsEnabled(kPostMetrics)) {
		PostMetrics();
		PlatformStep("~post metrics");
	}
	// A request given up earlier is stopped and joined here, never waited for longer.
	TSimpleHttp::JoinGivenUp(kHttpExitBoundMs);
	// The store goes without its handlers' shut-down: nothing the player would see is written
	// at exit (no session blocks, no play time).
	TGameState::DiscardInstance();
	ClearConfig();
	PlatformStep("~configuration");
	TFile::ShutDownFileSystem();
	TStringTable::ForgetDamagedFiles();
	TFile::SetRegisterFilesHook(nullptr);
	mTextureRefreshListeners.DestroyAll();
	PlatformStep("~file system");
}

void TPlatform::RegisterFiles()
{
	if (!TFile::Exists(kSystemCursorName))
		TFile::AddMemoryFile(kSystemCursorName, kSystemCursorPng, kSystemCursorPngSize);
}

TWindowManager* TPlatform::GetWindowManager()
{
	return mData ? mData->mWindowManager : nullptr;
}

TStringTable* TPlatform::GetStringTable()
{
	return mData ? mData->mStringTable : nullptr;
}

TAssetManager* TPlatform::GetAssetManager()
{
	return mData ? mData->mAssetManager : nullptr;
}

void TPlatform::AdoptTextureRefreshListener(TTask* task)
{
	mTextureRefreshListeners.AdoptTask(task);
}

bool TPlatform::OrphanTextureRefreshListener(TTask* task)
{
	return mTextureRefreshListeners.OrphanTask(task);
}

uint32_t TPlatform::Timer()
{
	return TTimeSource::ProgramMilliseconds();
}

void TPlatform::GetEvent(TEvent* event)
{
	mData->GetEvent(event);
}

void TPlatform::Exit(int /*code*/)
{
	mData->mQuit = true;
	// The program ends on its own now: a close request has its answer.
	TCloseWatchdog::Answered();
}

TTaskList* TPlatform::GetTaskList()
{
	return &mData->mTasks;
}

void TPlatform::AdoptTask(TTask* task)
{
	mData->mTasks.AdoptTask(task);
}

bool TPlatform::IsForeground() const
{
	return mData->mForeground;
}

bool TPlatform::IsFullscreen() const
{
	return mData->mFullscreen;
}

bool TPlatform::InitSound()
{
	if (!mData->mSoundManager)
		mData->mSoundManager = new TSoundManager();
	return mData->mSoundManager->Init();
}

TSoundManager* TPlatform::GetSoundManager()
{
	return mData->mSoundManager;
}

void TPlatform::SetDisplay(unsigned width, unsigned height, bool fullScreen)
{
	// The renderer draws through OpenGL before the screen window asks it for its viewport.
	mData->InstallRenderer();
	if (TWindowManager* manager = mData->mWindowManager; manager && !manager->GetScreen()) {
		auto* screen = new TScreen();
		manager->SetScreen(screen);
		screen->SetWindowSize(width, height);
	}
	mData->SetDisplay(width, height, fullScreen);
	TRenderer* renderer = TRenderer::GetInstance();
	renderer->PopClippingRectangle();
	renderer->SetClippingRectangle(TURect(0, 0, width, height));
}

bool TPlatform::SetFullscreen(bool fullScreen)
{
	return mData->SetFullscreen(fullScreen);
}

void TPlatform::CreateApplicationWindow()
{
}
