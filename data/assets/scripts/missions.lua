-- The demo story's missions. Each mission's "execute_" function runs on its own thread
-- while the mission is active, with the mission's name; it starts again whenever it returns,
-- and from the beginning when a saved game is loaded.

-- Called after every mission change: scripts show or hide the groups of level elements that
-- depend on the story so far.
function visElUpdateChange()
end

-- Shows the title at full opacity and fades it out over the given seconds, one step a frame
-- (the calling thread yields in between).
local function fadeOutTitle(seconds)
	local left = seconds
	while left > 0 do
		setTitleOpacity(left / seconds)
		coroutine.yield()
		left = left - getDeltaT()
	end
	setTitleOpacity(0)
end

-- The first mission of a new game: the view follows the hero, a cannon salutes him from
-- just beside him while the title fades and he says where he is; a marker stands on the inn's
-- door, and once he is inside he says so, and the story goes on with the next mission.
function execute_missiontarbes1(name)
	setCameraFollowCharacter("corvellin", false)
	local x, y = getCameraPos()
	createCannonParticles(x + 60, y + 20, true)
	setQuickInfoTag(getString("demo_arrival"))
	addMarkerDoor(name, true, getString("demo_marker_inn"), "france_inn_door")
	fadeOutTitle(3)
	while getCharacterLevel("corvellin") ~= "tarbesinn" do
		coroutine.yield()
	end
	setQuickInfoTag(getString("demo_inn_reached"))
	activateMission("missiontarbes3")
	completeMission(name)
	while true do
		coroutine.yield()
	end
end

-- The rest of the main story is not told in the demo: each mission waits until the story
-- completes it.
local function waitForever(name)
	while true do
		coroutine.yield()
	end
end
for _, name in ipairs({
	"missiontarbes3", "missiontarbes6", "missionparis1", "missionparis8",
	"missionparis13", "missionparis15", "missionparis22", "missionparis25",
	"missionparis31", "missionparisb2", "missionparisb9", "missionparisb16",
	"missionparisb19", "missionparisb25", "missionparisb29", "missionparisb33",
	"missionlondon1", "missionlondon5", "missionlondon7", "missionlondon10",
	"missionrochelle1", "missionrochelle10", "missionrochelle19",
}) do
	_G["execute_" .. name] = waitForever
end
