-- The demo story's tutorials: each is the function "tutorial_" + its name, started with the
-- name and a number (setDialogueScript), on its own thread. The last start-up file: the
-- session's managers register their functions after it has run.
gStartupFilesRun = true

-- Waits, a frame at a time, until done() is true or the seconds have passed.
local function waitAtMost(seconds, done)
	local left = seconds
	while left > 0 and not done() do
		coroutine.yield()
		left = left - getDeltaT()
	end
end

-- A box with the text and an OK button over the current screen, in its top-left corner; it
-- closes once OK is pressed. The box is 330 pixels wide and 150 high unless told: its text
-- lies between the frame's top and the OK button, in lines of about 38 characters and 17
-- pixels, and the frame and the button take 96 pixels more than the lines, so 150 holds three
-- lines and 180 four.
local function okTutorial(text, height)
	addDialogue()
	setTutText(text)
	setTutMinSize(330, height or 150)
	setTutHasOkButton(true)
	tutAutoPlacement()
	waitUntil(function() return didTutorialAllowedAction() end)
	removeDialogue()
end

-- The first box of a new game: how to walk, with a loop round the inn's door. It only informs
-- (it asks for nothing, so every click goes through) and closes a few steps after the hero
-- sets off, or after a while: while it shows, the game's screens wait.
function tutorial_demowelcome(name, number)
	addDialogue()
	setTutText(getString("demo_tut_welcome"))
	setTutMinSize(330, 120)
	setCustomSpriteCircle(-9472, 16988, -9408, 17068)
	setCircleOpenCorner("topright")
	tutAutoPlacement()
	local x0, y0 = getCharacterPos("corvellin")
	waitAtMost(12, function()
		local x, y = getCharacterPos("corvellin")
		return getCharacterLevel("corvellin") ~= "france" or distanceBetweenPoints(x0, y0, x, y) > 120
	end)
	removeDialogue()
end

-- The level-up window's two boxes, once per game: before its stats grow and after.
function tutorial_levelup(name, number)
	okTutorial(getString("tutorial_levelup"))
end

function tutorial_levelupb(name, number)
	okTutorial(getString("tutorial_levelupb"))
end

-- The map shows markers of more than one mission: a click on one follows its mission.
function tutorial_multimarker(name, number)
	okTutorial(getString("tut_multimarker"))
end

-- The first throb of low health with an ointment at hand: the ointment button heals. The box
-- lets that button through and closes once it is used, or after a while.
function tutorial_useointmentnohealth(name, number)
	addDialogue()
	setTutText(getString("tut_useointment"))
	setTutMinSize(300, 90)
	setAllowButton("ointment")
	tutAutoPlacement()
	waitAtMost(15, function() return didTutorialAllowedAction() end)
	removeDialogue()
end

-- The first time the shop's goods show: how to buy.
function tutorial_buyitems(name, number)
	okTutorial(getString("tut_buyitems"), 180)
end

-- The inventory opened with every slot taken: selling makes room.
function tutorial_fullinventoryininventory(name, number)
	okTutorial(getString("tut_fullinventory"))
end

-- After a few sales with the Sell button: the key that sells faster.
function tutorial_sellitemskey(name, number)
	okTutorial(getString("tut_sellitemskey"))
end

-- A speech bubble that waits for the player's click has been open a while (the bubble
-- manager starts this with the bubble's id, the first few times sooner than later): a box
-- with a loop round the bubble tells how to close it, and lets only that click through.
function tutorial_clickbubble(name, bubble)
	addDialogue()
	setTutText(getString("tut_clickbubble"))
	setTutMinSize(300, 90)
	setAllowBubbleClick(bubble)
	tutAutoPlacement()
	waitUntil(function() return didTutorialAllowedAction() or bubbleDone(bubble) end)
	removeDialogue()
end

-- The hero has picked up Harlowe's fine flintlock: a box asks whether he wants to be shown
-- how to fire it. Yes takes the new pistol in hand (it loads as it is equipped) and points a
-- second box at the button of the firearm; no leaves everything as it is.
function tutorial_finepistol(name, number)
	addDialogue()
	setTutText(getString("tut_finepistol_ask"))
	-- Wide enough for the two buttons side by side, each 30 from its edge of the box.
	setTutMinSize(400, 120)
	setTutHasYesNoButton(true)
	tutAutoPlacement()
	waitUntil(function() return didTutorialAllowedAction() end)
	local yes = tutGetYesClicked()
	removeDialogue()
	if not yes then
		return
	end
	if hasUnequippedItemType("pistol_flintlock_2") then
		equipItem("pistol_flintlock_2")
	end
	ensureRangedIsEquipped()
	loadRanged("corvellin")
	addDialogue()
	setTutText(getString("tut_finepistol_show"))
	setTutMinSize(330, 150)
	setAllowButton("ranged")
	setTutHasOkButton(true)
	setCircleColour("bright")
	setCircleOpenCorner("bottomleft")
	tutAutoPlacement()
	waitAtMost(40, function() return didTutorialAllowedAction() end)
	removeDialogue()
end

-- The tutorials the game itself starts by name that the demo story has no use for: each
-- ends at once.
local function nothingToTeach(name, number)
end
for _, name in ipairs({
	"fullinventoryingame", "sidequestachieve", "beatgameachieve",
}) do
	_G["tutorial_" .. name] = nothingToTeach
end
