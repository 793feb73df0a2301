-- The demo story's side missions: errands that come and go beside the main story.

-- ---- The Sailor's Favour: Marin's powder ----

-- Marin the sailor knows how to draw the cardinal's guards off Captain Harlowe's door: blow
-- up the old powder store east of the lane. His keg of powder lies in one of the crates on
-- the quay; the hero breaks that crate open, carries the keg to the store's wall and watches
-- it go up from where he stands, the world holding still (a cut-scene that pans, flashes
-- and fades, and that a button skips). The guards run to the ruin, leaving the door free,
-- and Marin, his errand done, dresses for the voyage home (his change tracker,
-- characterchangetrackers.xml).
local kKegCrate = "quay_crate2"
local kKegPickUp = "marinkeg"
-- Where the keg is set down, before the store's wall, and the ruin's middle.
local kStoreX, kStoreY = 640, -150
local kRuinX, kRuinY = 640, -240
local kGuards = {"cardguard1", "cardguard2"}

-- Where the guards come running from after the blast: down the lane, west of the store.
-- Only what lies round the view moves (1024 x 768 about its middle), and Harlowe's door is
-- farther than that from a hero at the store: the guards set off from here, unseen while the
-- screen is black, and run the last stretch to the ruin as the picture comes back.
local kGuardsRunFromX = 260

-- What the story has made of the quay so far: the store or its ruin, and where the guards
-- stand. Groups and places are not saved, so every session sets them anew.
local function guardsGoToTheRuin(walk)
	for i, guard in ipairs(kGuards) do
		local x = kRuinX - 70 + (i - 1) * 140
		if walk then
			clearGoals(guard)
			placeCharacter(guard, "england", kGuardsRunFromX + (i - 1) * 60, kRuinY + 130)
			addGoalGetToPoint(guard, x, kRuinY + 130, "england", false)
		else
			placeCharacter(guard, "england", x, kRuinY + 130)
		end
	end
end

-- The ruin is too hot to go near for a while: a wall the hero bumps into, with a thought.
function ruinTooHot()
	heroThinks(getString("demo_think_ruin"))
	wait(6)
end

onSessionStart(function()
	local blown = isMissionComplete("missionmarin1")
	setToggleVisElsVisible("powderstore", not blown)
	setToggleVisElsVisible("powderstore_ruin", blown)
	if blown then
		addTriggerArea("missionmarin1", "ruinTooHot", true, "england", {560, -330, 720, -180})
		if getBoolean("demo_guards_beaten") then
			for _, guard in ipairs(kGuards) do
				placeCharacter(guard, "", 0, 0)
			end
		else
			guardsGoToTheRuin(false)
		end
		-- A game saved by the ruin starts on the lane.
		local lane = createOverrideSavePos("england", 0, -100)
		setOverrideSaveArea(lane, "england", {500, -360, 780, -100})
	end
end)

-- The crate with Marin's keg: the keg hops out beside what the crate holds anyway.
gContainerHooks[kKegCrate] = function(id)
	local x, y = getClickObjectPos(id)
	createItem(kKegPickUp, "powderkeg", "england", x, y + 50, true)
end

-- Waits the seconds, or until the player presses the skip button.
local function waitOrSkip(seconds, skip)
	local left = seconds
	while left > 0 do
		if getButtonReleased(skip) then
			return true
		end
		coroutine.yield()
		left = left - getDeltaT()
	end
	return false
end

local function blowUpTheStore(name)
	removeItemFromInventory("powderkeg")
	-- The keg, set down at the hero's feet, rolls up against the wall.
	local hx, hy = getCharacterPos("corvellin")
	local keg = createScriptElement()
	setScriptElementImageMapCell(keg, "obj_powderkeg")
	setScriptElementDrawPointY(keg, 14)
	placeScriptElementInLevel(keg, "england", 6, hx, hy + 10)
	local rolled = 0
	while rolled < 1 do
		rolled = math.min(1, rolled + getDeltaT())
		placeScriptElement(keg, hx + (kStoreX - hx) * rolled, hy + 10 + (kStoreY - hy - 10) * rolled)
		setScriptElementAngle(keg, 360 * rolled)
		coroutine.yield()
	end
	setScriptElementAngle(keg, 0)
	-- The cut-scene: the world holds still, the markers hide, the hero stays where he is.
	setMissionFreezeGame(name, true)
	setMarkersVisible(false)
	lockPlayerInPlace()
	local skip = addTextButton()
	setTextButtonText(skip, getString("demo_skip"))
	setWindowSize(skip, 120, 36)
	-- In the middle of the HUD's bottom row, between its buttons on the left and the weapons
	-- on the right: clear of every piece of the HUD whatever the screen's width, and of the
	-- bubbles, which keep out of that row.
	setWindowAlign(skip, "center", "bottom")
	setWindowPos(skip, 0, 9)
	local music = addMusic("tense", 30, false)
	heroThinks(getString("demo_think_fuse"))
	-- The view goes over to the store and the fuse catches...
	stopCameraFollowCharacter()
	panCameraTo(kStoreX, kStoreY - 60, 260, true)
	local skipped = false
	while cameraIsPanning() and not skipped do
		skipped = getButtonReleased(skip)
		coroutine.yield()
	end
	moveCameraToDest()
	createInventorExplosionParticles(kStoreX, kStoreY - 20)
	playSound("fuse")
	skipped = skipped or waitOrSkip(1.5, skip)
	-- ...and the store goes up in a white flash; the sea is not heard for a while.
	deleteScriptElement(keg)
	createBuilding1ExplosionParticles(kRuinX, kRuinY)
	playSound("explosion")
	setToggleVisElsVisible("powderstore", false)
	setToggleVisElsVisible("powderstore_ruin", true)
	setFadeColour(1, 0.95, 0.8, 1)
	setFadeFull()
	fadeFromColour(0.8)
	enableAmbientSoundType("ocean", false)
	removeMusic(music)
	if not skipped then
		waitOrSkip(2.5, skip)
	end
	-- Back to the hero through black; meanwhile the guards have run to the ruin.
	setFadeColour(0, 0, 0, 1)
	fadeToColour(0.5)
	waitUntil(function() return not isFading() end)
	removeWindow(skip)
	setCameraFollowCharacter("corvellin", false)
	setMissionFreezeGame(name, false)
	guardsGoToTheRuin(true)
	if gGuardLock ~= nil then
		removeDoorLock(gGuardLock)
		gGuardLock = nil
	end
	fadeFromColour(0.5)
	waitUntil(function() return not isFading() end)
	setFadeNone()
	enableAmbientSoundType("ocean", true)
	unlockPlayerInPlace()
	setMarkersVisible(true)
	addTriggerArea(name, "ruinTooHot", true, "england", {560, -330, 720, -180})
	-- Marin comes up from his crate on the quay, out of the view that stays on the hero by the
	-- ruin, to stand before him (for a few seconds at most: a way blocked keeps him where he
	-- got to).
	local hx, hy = getCharacterPos("corvellin")
	addGoalGetToPoint("marin", hx - 80, hy + 70, "england", false)
	local left = 6
	while characterHasGoal("marin") and left > 0 do
		coroutine.yield()
		left = left - getDeltaT()
	end
	faceCharacter("marin", "corvellin")
	-- Marin pays the hero what such an errand is worth and goes to dress for the voyage. The
	-- errand is done once he has had his say: done, his change tracker dresses him anew and
	-- places him by the boat, which would take his words away unread.
	local reward = getSideQuestBaseLootValue() * 10
	addMoney(reward)
	sayFor("marin", 6, getString("demo_marin_thanks", francsText(reward)))
	wait(6)
	completeMission(name)
end

-- Where the keg is: still in its crate, lying on the quay, or in the hero's pack. A keg that
-- lay on the quay when the game was saved lies there again (what lies on the ground is not
-- saved).
local function kegIs()
	local crate = getClickObjectID(kKegCrate)
	if numOfItemType("powderkeg") > 0 then
		return "carried"
	end
	if crate >= 0 and getClickObjectTileState(crate) == 2 then
		if not pickUpElementExists(kKegPickUp) then
			local x, y = getClickObjectPos(crate)
			createItem(kKegPickUp, "powderkeg", "england", x, y + 50, false)
		end
		return "quay"
	end
	return "crate"
end

function execute_missionmarin1(name)
	if not getBoolean("demo_marin_asked") then
		local marker = addMarkerCharacter(name, false, getString("demo_marker_marin"), "marin")
		sayFor("marin", 4, getString("demo_marin_psst"))
		local talk = setWaitingForTalk("corvellin", "marin", false)
		waitUntil(function() return hasWaitingTalkOccured(talk) end)
		setDoneWaitingTalk(talk)
		removeMarker(name, marker)
		faceCharacter("marin", "corvellin")
		sayAndWait("marin", getString("demo_marin_plan"))
		sayAndWait("marin", getString("demo_marin_crates"))
		-- The crates and chests of the harbour hold old arms as well as fish.
		setBoolean("gunsAvailable", true)
		setBoolean("swordDropAvailable", true)
		setBoolean("demo_marin_asked", true)
	end
	local shown = nil
	local marker = -1
	while true do
		local where = kegIs()
		if where ~= shown then
			if marker >= 0 then
				removeMarker(name, marker)
			end
			if where == "crate" then
				marker = addMarkerClickObject(name, false, getString("demo_marker_keg_crate"),
					getClickObjectID(kKegCrate))
			elseif where == "quay" then
				marker = addMarkerPickUp(name, false, getString("demo_marker_keg"), kKegPickUp)
			else
				marker = addMarkerPosition(name, false, getString("demo_marker_store"), "england",
					kStoreX, kStoreY)
			end
			shown = where
		end
		if where == "carried" and characterNear("corvellin", "england", kStoreX, kStoreY, 80) then
			removeMarker(name, marker)
			blowUpTheStore(name)
			while true do
				coroutine.yield()
			end
		end
		coroutine.yield()
	end
end

-- The other side missions of the game are not told in the demo: each waits until the story
-- completes it.
gSideMissions = {
	"missioncardguardgambling1", "missionmarin2",
	"missionmarin3", "missioncheese1", "missioncheese2",
	"missiongraveyard1", "missiongraveyard2", "missiongraveyard3",
	"missionfencers1", "missionfencers2", "missionfencers3",
	"missionfencers4", "missionfathermessage1", "missionfathermessage2",
	"missionfathermessage3", "missionfathermessage4", "missiondungeon1",
	"missiondungeon2", "missiondungeon3", "missiondungeon4",
	"missiondungeon5", "missiondungeon6", "missiondungeon7",
	"missiondungeon8", "missiondungeon9", "missioninventor1",
	"missioninventor2", "missionmalkeur1", "missionretirement1",
	"missionretirement2", "missionsinglepuppy1", "missionsinglepuppy2",
	"missionsinglepuppy3", "missionsinglepuppy4", "missionmultipuppy1",
	"missionmultipuppy2", "missionbaguettedelivery1", "missionbaguettedelivery2",
	"missionespionage1", "missionespionage2", "missionguardsmanbounty1",
	"missionguardsmanbounty2", "missionaquireflintlock1",
}

local function waitForever(name)
	while true do
		coroutine.yield()
	end
end

for _, name in ipairs(gSideMissions) do
	_G["execute_" .. name] = waitForever
end
