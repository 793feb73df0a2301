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

-- The first box of a new game: how to walk, with a loop round the inn's door. It only informs
-- (it asks for nothing, so every click goes through) and closes once the hero has gone in, or
-- after a while.
function tutorial_demowelcome(name, number)
	addDialogue()
	setTutText(getString("demo_tut_welcome"))
	setTutMinSize(330, 120)
	setCustomSpriteCircle(-9472, 16988, -9408, 17068)
	setCircleOpenCorner("topright")
	tutAutoPlacement()
	waitAtMost(20, function() return getCharacterLevel("corvellin") ~= "france" end)
	removeDialogue()
end

-- The tutorials the game itself starts by name. The demo story has no use for them: each
-- ends at once.
local function nothingToTeach(name, number)
end
for _, name in ipairs({
	"clickbubble", "multimarker", "fullinventoryingame", "sellitemskey", "buyitems",
	"fullinventoryininventory", "levelup", "levelupb", "useointmentnohealth",
	"sidequestachieve", "beatgameachieve",
}) do
	_G["tutorial_" .. name] = nothingToTeach
end
