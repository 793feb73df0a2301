-- The demo story's missions. Each mission's "execute_" function runs on its own thread
-- while the mission is active, with the mission's name; it starts again whenever it returns,
-- and from the beginning when a saved game is loaded, so each one finds its place in the
-- story from what the saved game keeps: script variables, the inventory, click objects.
--
-- The story: the hero arrives at Tarbes and meets Gurdane in the inn (missiontarbes1). Gurdane
-- gives him a sealed letter for Captain Harlowe at the English harbour (missionlondon1, whose
-- completion wins the award "Across the Channel"). Two of the cardinal's guards keep
-- Harlowe's door until Marin the sailor's powder draws them off (missionmarin1, in
-- sidemissions.lua). Harlowe rewards him, the guards come back for him, and Harlowe's boat
-- takes him home to Tarbes (missiontarbes6).

-- The storm over the harbour in "england": darkness and lightning where it rains anyway.
-- Weather that scripts make is not saved, so every session makes it again.
onSessionStart(function()
	local storm = addWeatherSpot("england", 0, 0, 700)
	setWeatherSpotDark(storm, 0.05, 0.05, 0.15, 0.45)
	setLightning(storm)
end)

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
-- goes on with the letter.
-- The hero arrives with most of the experience of his second level: the first brigand he
-- bests brings the level-up window. Once per game, as the mission restarts with every load.
local kArrivalExperience = 22.5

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
			local answer = ask("margaux", getString("demo_margaux_ask"),
				getString("demo_margaux_work"), getString("demo_margaux_passing"))
			local reply = getString("demo_margaux_passing_reply")
			if answer == 0 then
				reply = getString("demo_margaux_work_reply")
			end
			sayFor("margaux", 5, reply)
		end
		coroutine.yield()
	end
	if not asked then
		setDoneWaitingTalk(talk)
	end
	setQuickInfoTag(getString("demo_inn_reached"))
	-- Gurdane has the letter to give (in place of his usual greeting, which would close it).
	gGurdaneTalk = setWaitingForTalk("corvellin", "gurdane", false)
	-- Across levels the distance counts as very far.
	while distanceBetweenCharacters("corvellin", "gurdane") > 80 do
		coroutine.yield()
	end
	activateMission("missionlondon1")
	completeMission(name)
	while true do
		coroutine.yield()
	end
end

-- ---- the comic upstairs ----

-- The demo comic, two pages: the road to the inn, then the letter and the boat for England.
-- Its texts lie in the pictures' caption boxes; the second page has three hot spots, the seal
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

-- The first time the hero goes up to the room upstairs, whenever that is, the story tells the
-- rest of the evening as a comic; once per game.
function watchForTheRoomUpstairs()
	waitUntil(function()
		return getBoolean("demo_comic_shown") or getCharacterLevel("corvellin") == "tarbesinn_up"
	end)
	if not getBoolean("demo_comic_shown") then
		setBoolean("demo_comic_shown", true)
		showDemoComic()
	end
end

onSessionStart(function()
	if not getBoolean("demo_comic_shown") then
		activateScript("watchForTheRoomUpstairs")
	end
end)

-- Games saved while the comic waited for the room upstairs carry this mission: the letter
-- takes its place.
function execute_missiontarbes3(name)
	if not isMissionActive("missionlondon1") and not isMissionComplete("missionlondon1") then
		activateMission("missionlondon1")
	end
	while true do
		coroutine.yield()
	end
end

-- ---- a chapter's title ----

-- The title of a chapter of the story, shown over the game for a few seconds: a label that
-- fades in and out at the top of the screen.
function showChapterTitle(text)
	local label = addLabel()
	setLabelText(label, text)
	setLabelFont(label, "subtitle_font")
	setLabelColour(label, 0.96, 0.88, 0.6, 1)
	setLabelShadow(label, true, 2, 2)
	setLabelShadowColour(label, 0.12, 0.07, 0.02, 0.9)
	setLabelAlign(label, "center", "top")
	setWindowAlign(label, "center", "top")
	setWindowSize(label, 700, 40)
	setWindowPos(label, 400, 90)
	local shown = 0
	while shown < 5 do
		local opacity = math.min(1, shown, 5 - shown)
		setWindowOpacity(label, math.max(0, opacity))
		coroutine.yield()
		shown = shown + getDeltaT()
	end
	removeWindow(label)
end

-- ---- Across the Channel: Gurdane's letter for Captain Harlowe ----

-- The locks of the story, made again in every session: the cardinal's guards keep Harlowe's
-- door until the powder store has gone up; Harlowe keeps the hero in his house until they
-- have talked; his boat waits until the guards are beaten. Each lock id while it holds, else
-- nil.
gGuardLock = nil
gHarloweHouseLock = nil
gHarloweBoatLock = nil

-- Marin's errand begins once: a request waits for the next frame, while the callbacks that
-- ask for it may run again before then.
local marinCalled = false
local function marinMayCall()
	return not marinCalled and not isMissionActive("missionmarin1")
		and not isMissionComplete("missionmarin1")
end

function guardsTurnHeroAway()
	sayFor("cardguard1", 4, getString("demo_guard_refuses"))
	if marinMayCall() then
		marinCalled = true
		activateMission("missionmarin1")
	end
end

function harloweKeepsHero()
	sayFor("harlowe", 4, getString("demo_harlowe_wait"))
end

function boatNotReady()
	heroThinks(getString("demo_think_boat"))
end

onSessionStart(function()
	if not isMissionComplete("missionmarin1") then
		gGuardLock = addDoorLock("missionmarin1", "guardsTurnHeroAway", true,
			"england_harlowe_door")
	end
	if not getBoolean("demo_guards_beaten") then
		gHarloweBoatLock = addDoorLock("", "boatNotReady", true, "england_harlowe_boat")
	end
	-- Inside Harlowe's house a save puts the hero back on the quay before his door.
	local quay = createOverrideSavePos("england", -560, 150)
	setOverrideSaveLevel(quay, "harlowehouse")
end)

-- The quay before Harlowe's house: the first time the hero comes there with the letter, he
-- sees the guards, and Marin the sailor calls him over. (The area stays: once Marin's errand
-- has begun, its callback has nothing more to do.)
function heroOnTheQuay()
	if numOfItemType("letter") == 0 or not marinMayCall() then
		return
	end
	marinCalled = true
	heroThinks(getString("demo_think_guards"))
	wait(2)
	activateMission("missionmarin1")
end

onSessionStart(function()
	if not isMissionComplete("missionmarin1") then
		addTriggerArea("", "heroOnTheQuay", false, "england", {-760, 100, -280, 330},
			{-280, 160, 360, 330})
	end
end)

-- Gurdane hands the letter over in a bubble that waits for the player's click (the one that
-- teaches clicking on bubbles), and the hero muses over it.
local function gurdaneGivesTheLetter()
	if gGurdaneTalk == nil then
		gGurdaneTalk = setWaitingForTalk("corvellin", "gurdane", false)
	end
	faceCharacter("gurdane", "corvellin")
	sayAndWait("gurdane", getString("demo_gurdane_letter"))
	setDoneWaitingTalk(gGurdaneTalk)
	gGurdaneTalk = nil
	setInventoryItem("letter", 1)
	setBoolean("demo_letter_given", true)
	heroThinks(getString("demo_think_letter"))
	activateScript("showLetterChapter")
end

function showLetterChapter()
	showChapterTitle(getString("demo_chapter_letter"))
end

-- Harlowe reads the seal, takes the letter and pays the hero.
local function harloweTakesTheLetter()
	faceCharacter("harlowe", "corvellin")
	if gHarloweHouseLock ~= nil and doorLockTriggered(gHarloweHouseLock) then
		sayAndWait("harlowe", getString("demo_harlowe_patience"))
	end
	sayAndWait("harlowe", getString("demo_harlowe_letter"))
	removeItemFromInventory("letter")
	setBoolean("demo_letter_delivered", true)
	local answer = ask("harlowe", getString("demo_harlowe_seal"), getString("demo_harlowe_seal_no"),
		getString("demo_harlowe_seal_tempted"))
	if answer == 1 then
		sayAndWait("harlowe", getString("demo_harlowe_seal_tempted_reply"))
	else
		sayAndWait("harlowe", getString("demo_harlowe_seal_no_reply"))
	end
	local reward = getRewardLootValue(0) * 4
	addMoney(reward)
	-- A meal by his fire: the hero leaves whole, whatever the brigands left of him, for the
	-- guards wait outside.
	setRatioHealth("corvellin", 1)
	sayAndWait("harlowe", getString("demo_harlowe_reward", francsText(reward)))
end

-- Which markers the letter mission wants where the story stands: the key and a function
-- that makes them, returning their ids.
local function letterMarkers(name)
	local level = getCharacterLevel("corvellin")
	if level == "harlowehouse" then
		return "harlowe", function()
			return {addMarkerCharacter(name, true, getString("demo_marker_harlowe"), "harlowe")}
		end
	end
	local lever = getClickObjectID("start_lever")
	if level ~= "england" and lever >= 0 and getClickObjectTileState(lever) ~= 2 then
		return "lever", function()
			return {addMarkerDoor(name, true, getString("demo_marker_harlowe_house"),
				"england_harlowe_door"),
				addMarkerClickObject(name, true, getString("demo_marker_lever"), lever)}
		end
	end
	return "door", function()
		return {addMarkerDoor(name, true, getString("demo_marker_harlowe_house"),
			"england_harlowe_door")}
	end
end

function execute_missionlondon1(name)
	if not getBoolean("demo_letter_given") then
		gurdaneGivesTheLetter()
	end
	local shown = nil
	local markers = {}
	local talk = -1
	while not getBoolean("demo_letter_delivered") do
		local key, make = letterMarkers(name)
		if key ~= shown then
			for _, marker in ipairs(markers) do
				removeMarker(name, marker)
			end
			markers = make()
			shown = key
		end
		if getCharacterLevel("corvellin") == "harlowehouse" then
			if gHarloweHouseLock == nil then
				gHarloweHouseLock = lockInLevel(name, "harloweKeepsHero", true, "harlowehouse")
			end
			if talk < 0 then
				talk = setWaitingForTalk("corvellin", "harlowe", false)
			end
			if hasWaitingTalkOccured(talk) then
				setDoneWaitingTalk(talk)
				talk = -1
				harloweTakesTheLetter()
			end
		end
		coroutine.yield()
	end
	if talk >= 0 then
		setDoneWaitingTalk(talk)
	end
	if gHarloweHouseLock ~= nil then
		removeDoorLock(gHarloweHouseLock)
		gHarloweHouseLock = nil
	end
	activateMission("missiontarbes6")
	completeMission(name)
	while true do
		coroutine.yield()
	end
end

-- ---- Home to Tarbes ----

-- Harlowe's sea chest holds a fine flintlock beside what any chest holds, and a weapon from
-- his old sea days (the loot rules' pick of the weapons worth about 200 francs).
gContainerHooks.harlowe_chest = function(id)
	local x, y = getClickObjectPos(id)
	createItem("", "pistol_flintlock_2", "harlowehouse", x - 30, y + 40, true)
	createItem("", getItemTypeWorthAround(200, false, false, false, false, false, false, false,
		false, false, false, true, true), "harlowehouse", x + 30, y + 40, true)
	activateScript("finePistolPickedUp")
end

function finePistolPickedUp()
	waitUntil(function() return numOfItemType("pistol_flintlock_2") > 0 end)
	setDialogueScript("finepistol", 0)
end

-- The guards come back from the ruin for the hero once he is out of Harlowe's house. They
-- come into sight at the edge of the picture, on the grass above the quay, stop to call out
-- and then run at him: the player sees them coming and has some seconds before the first
-- blow, also when a load puts the hero before Harlowe's door or a Try Again in the middle of
-- the quay.
local kGuards = {"cardguard1", "cardguard2"}
-- How far from the hero they come into sight (the picture reaches 400 either side of him), on
-- the side of the lane while there is room there, and how far apart. They stand on the open
-- grass between Harlowe's house and the quay's crates, which runs from the house's east
-- corner to the level's east end.
local kGuardsComeFrom = 360
local kGuardsApart = 60
local kGuardsRowY = {80, 130}
local kGuardsWestmost, kGuardsEastmost = -240, 820
-- The seconds they stand calling out before they run.
local kGuardsCallOut = 1

local function guardsAttack()
	local hx = getCharacterPos("corvellin")
	local side = 1
	if hx + kGuardsComeFrom + kGuardsApart > kGuardsEastmost then
		side = -1
	end
	local x = math.max(kGuardsWestmost, hx + side * kGuardsComeFrom)
	for i, guard in ipairs(kGuards) do
		clearGoals(guard)
		placeCharacter(guard, "england", x + side * (i - 1) * kGuardsApart, kGuardsRowY[i])
		faceCharacter(guard, "corvellin")
	end
	sayFor("cardguard1", 4, getString("demo_guard_attack"))
	wait(kGuardsCallOut)
	for _, guard in ipairs(kGuards) do
		makeEnemies(guard, "corvellin")
	end
end

local function guardsBeaten()
	for _, guard in ipairs(kGuards) do
		if isCharacterAlive(guard) then
			return false
		end
	end
	return true
end

function execute_missiontarbes6(name)
	local chest = getClickObjectID("harlowe_chest")
	if chest >= 0 and getClickObjectTileState(chest) ~= 2 then
		local marker = addMarkerClickObject(name, true, getString("demo_marker_chest"), chest)
		waitUntil(function() return getClickObjectTileState(chest) == 2 end)
		removeMarker(name, marker)
	end
	if not getBoolean("demo_guards_beaten") then
		local door = addMarkerDoor(name, true, getString("demo_marker_out"), "harlowehouse_exit")
		waitUntil(function() return getCharacterLevel("corvellin") == "england" end)
		removeMarker(name, door)
		guardsAttack()
		waitUntil(function() return guardsBeaten() or not isCharacterAlive("corvellin") end)
		if not isCharacterAlive("corvellin") then
			waitUntil(function() return false end)
		end
		setBoolean("demo_guards_beaten", true)
		if gHarloweBoatLock ~= nil then
			removeDoorLock(gHarloweBoatLock)
			gHarloweBoatLock = nil
		end
	end
	-- Harlowe's groom brings the hero's horse down to the quay; a hero without one gets
	-- Harlowe's old mare.
	if not hasOwnedHorse("corvellin") then
		setOwnedHorse("corvellin", "horse1")
	end
	local horse = getCharacterOwnedHorseName("corvellin")
	local horseMarker = -1
	if getCharacterLevel("corvellin") == "england" and not characterIsDriving("corvellin") then
		placeVehicle(horse, "england", 420, 250)
		vehicleFaceDirection(horse, 1, 0)
		horseMarker = addMarkerVehicle(name, false, getString("demo_marker_horse"), horse)
		sayFor("marin", 5, getString("demo_marin_horse"))
	end
	addMarkerDoor(name, true, getString("demo_marker_boat_home"), "england_harlowe_boat")
	waitUntil(function()
		if horseMarker >= 0 and characterIsDriving("corvellin") then
			removeMarker(name, horseMarker)
			horseMarker = -1
		end
		return getCharacterLevel("corvellin") == "france"
	end)
	completeMission(name)
	activateScript("theEnd")
end

-- Home again: the demo's last words. Vastro has his say first; the last title follows once
-- his bubble has gone, so that neither stands over the other.
function theEnd()
	sayFor("vastro", 6, getString("demo_vastro_welcome_back"))
	waitUntil(function() return not characterHasOpenBubble("vastro") end)
	showChapterTitle(getString("demo_the_end"))
end

-- The rest of the main story is not told in the demo: each mission waits until the story
-- completes it.
local function waitForever(name)
	while true do
		coroutine.yield()
	end
end
for _, name in ipairs({
	"missionparis1", "missionparis8",
	"missionparis13", "missionparis15", "missionparis22", "missionparis25",
	"missionparis31", "missionparisb2", "missionparisb9", "missionparisb16",
	"missionparisb19", "missionparisb25", "missionparisb29", "missionparisb33",
	"missionlondon5", "missionlondon7", "missionlondon10",
	"missionrochelle1", "missionrochelle10", "missionrochelle19",
}) do
	_G["execute_" .. name] = waitForever
end
