-- The demo story's missions. Each mission's "execute_" function runs on its own thread
-- while the mission is active, with the mission's name; it starts again whenever it returns,
-- and from the beginning when a saved game is loaded.

-- The storm over the harbour in "england": darkness and lightning where it rains anyway.
-- Weather that scripts make is not saved, so every session makes it again, once; the index
-- of the spot lives only as long as this session's scripts.
local englandStorm = nil
local function makeEnglandStorm()
	if englandStorm ~= nil or addWeatherSpot == nil then
		return
	end
	englandStorm = addWeatherSpot("england", 0, 0, 700)
	setWeatherSpotDark(englandStorm, 0.05, 0.05, 0.15, 0.45)
	setLightning(englandStorm)
end

-- Called at the start of every session and after every mission change: scripts show or hide
-- the groups of level elements that depend on the story so far, and make the session's
-- weather.
function visElUpdateChange()
	makeEnglandStorm()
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
-- just beside him while the title fades and he says where he is. A marker stands on Gurdane,
-- who waits in the inn: out in the town it stands on the inn's door and the footprints lead
-- there. Once the hero is inside he says so, and when he has walked up to Gurdane the story
-- goes on with the next mission.
-- The hero arrives with most of the experience of his second level: the first brigand he
-- bests brings the level-up window. Once per game, as the mission restarts with every load.
local kArrivalExperience = 22

function execute_missiontarbes1(name)
	if not getBoolean("demoarrivalexperience") then
		setBoolean("demoarrivalexperience", true)
		addExperience(kArrivalExperience)
	end
	setCameraFollowCharacter("corvellin", false)
	local x, y = getCameraPos()
	createCannonParticles(x + 60, y + 20, true)
	setQuickInfoTag(getString("demo_arrival"))
	addMarkerCharacter(name, true, getString("demo_marker_inn"), "gurdane")
	fadeOutTitle(3)
	-- A first tutorial box: how to walk, and where the inn is.
	setDialogueScript("demowelcome", 0)
	-- Margaux asks the hero his business the first time he walks up to her on the way (in
	-- place of her usual greeting); his answer decides what she tells him.
	local talk = setWaitingForTalk("corvellin", "margaux", false)
	local asked = talk < 0
	while getCharacterLevel("corvellin") ~= "tarbesinn" do
		if not asked and hasWaitingTalkOccured(talk) then
			asked = true
			setDoneWaitingTalk(talk)
			local ask = characterSay("margaux", false, 0, 0, true, "What brings you to Tarbes, sir?",
				"Work, if there is any.", "Only passing through.")
			waitUntil(function() return bubbleDone(ask) end)
			local answer = bubbleOptionPressed(ask)
			deleteBubble(ask)
			local reply = "Then the road south is yours. Safe travels."
			if answer == 0 then
				reply = "Ask at the harbour. They always need hands."
			end
			local said = characterSay("margaux", true, 5, 300, true, reply)
			autoDeleteBubble(said)
		end
		coroutine.yield()
	end
	if not asked then
		setDoneWaitingTalk(talk)
	end
	setQuickInfoTag(getString("demo_inn_reached"))
	-- Across levels the distance counts as very far.
	while distanceBetweenCharacters("corvellin", "gurdane") > 80 do
		coroutine.yield()
	end
	activateMission("missiontarbes3")
	completeMission(name)
	while true do
		coroutine.yield()
	end
end

-- The demo comic, two pages: the road to the inn, then the letter and the road to Paris. Its
-- texts lie in the pictures' caption boxes; the second page has three hot spots, the seal
-- over the letter it is on. The game fades from black into it and back out through black.
local function showDemoComic()
	setComicFadeFrom(0, 0, 0)
	setComicFadeTo(0, 0, 0)
	local first = createComic("comic_demo_1")
	addText(first, getString("demo_comic_1a"), 46, 44, 226, 92)
	addText(first, getString("demo_comic_1b"), 436, 44, 616, 92)
	addText(first, getString("demo_comic_1c"), 46, 334, 326, 382)
	local second = createComic("comic_demo_2")
	addText(second, getString("demo_comic_2a"), 46, 44, 286, 92)
	addText(second, getString("demo_comic_2b"), 546, 334, 754, 382)
	addMouseOver(second, getString("demo_comic_hot_candle"), 134, 334, 166, 366, 150, 330)
	addMouseOver(second, getString("demo_comic_hot_letter"), 560, 60, 740, 260, 650, 56)
	addMouseOver(second, getString("demo_comic_hot_seal"), 672, 202, 708, 238, 690, 198)
end

-- After the inn is reached: the first time the hero goes up to the room upstairs, the story
-- tells the rest of the evening as a comic.
function execute_missiontarbes3(name)
	while not getBoolean("demo_comic_shown") do
		if getCharacterLevel("corvellin") == "tarbesinn_up" then
			setBoolean("demo_comic_shown", true)
			showDemoComic()
		end
		coroutine.yield()
	end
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
	"missiontarbes6", "missionparis1", "missionparis8",
	"missionparis13", "missionparis15", "missionparis22", "missionparis25",
	"missionparis31", "missionparisb2", "missionparisb9", "missionparisb16",
	"missionparisb19", "missionparisb25", "missionparisb29", "missionparisb33",
	"missionlondon1", "missionlondon5", "missionlondon7", "missionlondon10",
	"missionrochelle1", "missionrochelle10", "missionrochelle19",
}) do
	_G["execute_" .. name] = waitForever
end
