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
	okTutorial("Click on an item to see its price and what it does, then press Buy (or the B "
		.. "key). What you wear now can be traded in when your francs fall short.", 180)
end

-- The inventory opened with every slot taken: selling makes room.
function tutorial_fullinventoryininventory(name, number)
	okTutorial("Your inventory is full. Drop what you do not need, or sell it in a shop.")
end

-- After a few sales with the Sell button: the key that sells faster.
function tutorial_sellitemskey(name, number)
	okTutorial("Selling many things? Select one and press the S key to sell it at once.")
end

-- The tutorials the game itself starts by name that the demo story has no use for: each
-- ends at once.
local function nothingToTeach(name, number)
end
for _, name in ipairs({
	"clickbubble", "fullinventoryingame", "sidequestachieve", "beatgameachieve",
}) do
	_G["tutorial_" .. name] = nothingToTeach
end
