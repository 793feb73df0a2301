#pragma once

#include "base/str.h"
#include "base/task.h"

#include <cstdint>
#include <memory>

struct TEvent;
class TAssetManager;
class TPlatformData;
class TSoundManager;
class TStringTable;
class TWindowManager;

// The framework's facade, a singleton made by QuillmoorExec. It owns the platform data (the
// SDL side), through which it reaches events, the window, the platform task list and the
// sound manager. The configuration and the timer are static and work without an instance.
class TPlatform {
public:
	// Data of the type-6 event (TEvent::kMouseExtended).
	enum ExtendedMouseEvents {
		kSecondaryButtonUp = 0,
		kSecondaryButtonDown = 1,
		kTertiaryButtonUp = 2,
		kTertiaryButtonDown = 3,
		kHorizontalWheelPositive = 4, // delta 0 or more
		kHorizontalWheelNegative = 5,
		kVerticalWheelPositive = 6, // delta 0 or more
		kVerticalWheelNegative = 7,
	};

	// Configuration keys.
	// The settings file, read into the configuration at start-up.
	static constexpr char const kSettingsFile[] = "::assets/settings.xml";
	static constexpr char const kGameName[] = "gamename";
	static constexpr char const kPublisherName[] = "publisher";
	static constexpr char const kGameVersion[] = "version";
	static constexpr char const kComputerId[] = "computerid";
	static constexpr char const kEncryptionKey[] = "encryptionkey";
	static constexpr char const kCheatMode[] = "cheatmode";
	static constexpr char const kVsyncWindowedMode[] = "vsync";
	static constexpr char const kUTF8Mode[] = "utf8mode";
	static constexpr char const kPrevisk[] = "previsk";
	static constexpr char const kPostMetrics[] = "postmetrics";
	static constexpr char const kQMGameHandle[] = "qmgamehandle";
	static constexpr char const kOverlayWindowMouseEvents[] = "overlaymouse";
	static constexpr char const kAutoMergeMask[] = "automergemask";
	static constexpr char const kSoftwareTextureCulling[] = "softwaretextureculling";
	static constexpr char const kTextGraphicSpriteRender[] = "textspriterender";
	static constexpr char const kFixButtonMaskScaling[] = "fixbuttonmask";
	static constexpr char const kKeepOGGUncompressed[] = "keepogguncompressed";

	// Takes ownership of the platform data and becomes the instance. Fills the
	// configuration (settings file "::assets/settings.xml" included), gives the file layer
	// its folders, scans the resources again, loads "strings.xml" and merges the "string*.xml"
	// files of the user and common folders, and registers the sound source and, when
	// configured, the metrics handlers. Text graphics lay out with the platform's font
	// registry from now on (its glyph rasteriser comes with the first SetDisplay).
	explicit TPlatform(TPlatformData* data);
	// Deletes the window manager, the platform tasks, the sound manager, the glyph
	// rasteriser and the renderer, then the string table, the asset manager and the platform
	// data, posts the exit statistics when configured, clears the configuration and shuts
	// the file system down.
	~TPlatform();
	TPlatform(TPlatform const&) = delete;
	TPlatform& operator=(TPlatform const&) = delete;

	// The instance, or null before construction and after destruction.
	static TPlatform* GetInstance() { return sInstance; }

	// Milliseconds since the platform data was constructed (since the time source's origin
	// before that), clamped at 4294967295.
	static uint32_t Timer();

	// Fills the record with the next event; an idle event when nothing else is waiting.
	void GetEvent(TEvent* event);
	// Asks the program to end: the next GetEvent delivers the quit event, once. The code
	// is not used.
	void Exit(int code);

	TTaskList* GetTaskList();
	// The platform task list owns the task from now on.
	void AdoptTask(TTask* task);
	bool IsForeground() const;
	bool IsFullscreen() const;

	// Creates the sound manager when there is none; returns its Init().
	bool InitSound();
	// Null before InitSound.
	TSoundManager* GetSoundManager();

	// Sets the window size and mode; the first call makes the window and its OpenGL context.
	void SetDisplay(unsigned width, unsigned height, bool fullScreen);
	bool SetFullscreen(bool fullScreen);
	// The window is made by the first SetDisplay; nothing to do here.
	void CreateApplicationWindow();

	// ---- display, cursor, clipboard, browser (platform/display.cpp) ----
	// The display handler's size and the full-screen flag.
	void GetDisplay(unsigned* width, unsigned* height, bool* fullScreen) const;
	bool GetDisplayReady() const { return true; }
	void SetWindowTitle(str title);
	void ShowCursor(bool show);
	// Puts the text on the system clipboard; false (with a debug line) when there is none to
	// reach, as with no display.
	bool StringToClipboard(str text);
	// The system clipboard's text; the empty string when it holds none or cannot be read.
	str StringFromClipboard();
	// Opens an http:// or https:// address in the desktop's browser (xdg-open); anything
	// else is refused with a debug line and false.
	bool OpenBrowser(char const* url);

	TPlatformData* GetPlatformData() { return mData.get(); }
	TWindowManager* GetWindowManager();
	TStringTable* GetStringTable();
	TAssetManager* GetAssetManager();

	// Tasks that want to hear when textures must be rebuilt. Textures never have to be
	// rebuilt on this platform, so nothing runs them; the list owns them until they are
	// orphaned.
	void AdoptTextureRefreshListener(TTask* task);
	// Gives the task back without destroying it; false when it is not in the list.
	bool OrphanTextureRefreshListener(TTask* task);

	// Registers the built-in cursor image as the memory file "__systemcursor__.png" unless a
	// file of that name exists. Every resource scan calls it first, so the name always
	// resolves and a file of that name among the assets replaces the image.
	static void RegisterFiles();

	// Configuration (no instance needed).
	static void SetConfig(str key, str value);
	static str GetConfig(str key, str defaultValue = str());
	static bool IsEnabled(str key);

private:
	// Reads "::assets/settings.xml" into the configuration.
	static void ReadSettingsFile();
	static void ClearConfig();

	static TPlatform* sInstance; // not owned: whoever made the platform deletes it
	TTaskList mTextureRefreshListeners;
	std::unique_ptr<TPlatformData> mData;
};
