/*
 * Holds the installed service pointer and falls back to a built-in service that refuses each
 * start, so GetInstance never answers null.
 */
#include "widgets/movieservice.h"

#include "base/debug.h"

TMovieService* TMovieService::sInstance = nullptr;

TMovieService* TMovieService::GetInstance()
{
	static TNoMovieService sBuiltIn;
	return sInstance ? sInstance : &sBuiltIn;
}

void TMovieService::SetInstance(TMovieService* service)
{
	sInstance = service;
}

bool TNoMovieService::Start(str name, bool, bool, bool)
{
	WriteDbg("movie %s cannot start: there is no movie player on this platform", name.c_str());
	return false;
}
