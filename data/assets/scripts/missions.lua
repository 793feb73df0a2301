-- The demo story's missions. Each mission's "execute_" function runs on its own thread
-- while the mission is active; the names come with the missions.

-- Called after every mission change: scripts show or hide the groups of level elements that
-- depend on the story so far.
function visElUpdateChange()
end

-- The first mission of a new game: the view follows the hero, a cannon salutes him from
-- just beside him while the title fades and he says where he is, and the demo's story waits
-- here.
function execute_missiontarbes1(name)
	setCameraFollowCharacter("corvellin", false)
	local x, y = getCameraPos()
	createCannonParticles(x + 60, y + 20, true)
	setQuickInfoTag(getString("demo_arrival"))
	fadeOutTitle(3)
	while true do
		coroutine.yield()
	end
end
