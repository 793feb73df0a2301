#include "game/story/heartmakermanager.h"

#include "game/session/calltrace.h"

#include "toolkit/timer.h"

void HeartMaker::update()
{
	double dt = OvGUI::Timer::instance()->getDeltaT();
	timeLeft -= dt;
	if (timeLeft <= 0)
		return;
	heartTime += dt;
	if (heartTime >= kHeartPeriod) {
		++heartsDue;
		heartTime = 0;
	}
}

HeartMakerManager::~HeartMakerManager()
{
	while (!heartMakers.empty())
		heartMakers.pop_back();
}

void HeartMakerManager::addHeartMaker(str name)
{
	auto maker = std::make_unique<HeartMaker>(game);
	maker->setName(name);
	heartMakers.push_back(std::move(maker));
}

void HeartMakerManager::addTimedHeartMaker(str name, double seconds)
{
	auto maker = std::make_unique<HeartMaker>(game);
	maker->setName(name);
	maker->setDoneTime(seconds);
	heartMakers.push_back(std::move(maker));
}

void HeartMakerManager::removeHeartMaker(str name)
{
	heartMakers.remove_if([&](std::unique_ptr<HeartMaker> const& maker) {
		return maker->getName() == name;
	});
}

void HeartMakerManager::update()
{
	CallTrace::note("HeartMakerManager::update");
	for (auto it = heartMakers.begin(); it != heartMakers.end();) {
		(*it)->update();
		if ((*it)->isDone())
			it = heartMakers.erase(it);
		else
			++it;
	}
}
