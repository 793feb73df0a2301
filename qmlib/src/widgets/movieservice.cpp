#include "widgets/movieservice.h"

#include "base/debug.h"

namespace {

TMovieService* gInstalled = nullptr;

} // namespace

TMovieService* TMovieService::GetInstance()
{
	static TNoMovieService sBuiltIn;
	return gInstalled ? gInstalled : &sBuiltIn;
}

void TMovieService::SetInstance(TMovieService* service)
{
	gInstalled = service;
}

bool TNoMovieService::Start(str name, bool, bool, bool)
{
	WriteDbg("movie %s cannot start: there is no movie player on this platform", name.c_str());
	return false;
}
