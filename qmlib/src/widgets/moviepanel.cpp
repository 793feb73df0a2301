/*
 * Ties the shared movie service to the window stack: a successful start raises gbFlashPlaying and
 * suspends drawing, and Stop or the destructor undoes both. mStarted guards these steps, so a
 * panel whose start failed leaves the service and the drawing alone.
 */
#include "widgets/moviepanel.h"

#include "files/file.h"
#include "widgets/movieservice.h"
#include "window/windowmanager.h"
#include "base/debug.h"

bool gbFlashPlaying = false;

TFlashHost::TFlashHost(char const* name) : mName(name ? name : "")
{
	mValid = mName.length() != 0 && TFile::Exists(mName);
}

TFlashHost::~TFlashHost()
{
	if (!mStarted)
		return;
	TMovieService::GetInstance()->Stop();
	Suspend(false);
	gbFlashPlaying = false;
}

void TFlashHost::Suspend(bool suspended)
{
	if (TWindowManager* manager = TWindowManager::GetInstance()) {
		manager->SetDrawSuspended(suspended);
		// The frames skipped while the movie played are drawn once drawing resumes.
		if (!suspended)
			manager->InvalidateScreen();
	}
}

bool TFlashHost::Start(bool loop, bool withStrings, bool allowInput)
{
	if (!mValid) {
		WriteDbgError("movie %s not found", mName.c_str());
		return false;
	}
	if (mStarted)
		return true;
	mLoop = loop;
	mWithStrings = withStrings;
	mAllowInput = allowInput;
	if (!TMovieService::GetInstance()->Start(mName, loop, withStrings, allowInput))
		return false;
	mStarted = true;
	gbFlashPlaying = true;
	Suspend(true);
	return true;
}

void TFlashHost::Stop()
{
	if (!mStarted)
		return;
	TMovieService::GetInstance()->Stop();
	mStarted = false;
	gbFlashPlaying = false;
	Suspend(false);
}

bool TFlashHost::IsPlaying()
{
	// A movie that ends by itself leaves mStarted set, so drawing stays suspended until Stop or
	// destruction.
	return mStarted && TMovieService::GetInstance()->IsPlaying();
}
