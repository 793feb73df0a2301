-- The demo story's click objects and dealers.

-- A click on a horse of a horse dealer: the dealer's number and the horse's name. The
-- dealer offers the horse in a bubble; the buying itself comes with the dealers.
function buyHorseScript(dealer, horse)
  setStringVar("lastHorseOffered", horse)
  setInt("lastHorseDealer", dealer)
end

-- ---- click objects: each kind's activate function gets the object's id, its param2 and its
-- name ----

-- The lever on the square of "france" raises and lowers an invisible wall across the meadow
-- north of the square (a collision area). The lever's position is saved with the progress;
-- the wall is a script-made object that no save keeps, so it is raised again at the start of
-- every session unless the lever stands pulled.
gSquareWall = -1

local function raiseSquareWall()
	if gSquareWall < 0 then
		gSquareWall = addTriggerArea("", "", true, "france", {640, 2290, 2560, 2310})
	end
end

local function lowerSquareWall()
	if gSquareWall >= 0 then
		removeTriggerArea(gSquareWall)
		gSquareWall = -1
	end
end

-- Throws a lever over: state 1 is up, state 2 pulled down.
function pullLever(id, param2, name)
	if getClickObjectTileState(id) == 2 then
		setClickObjectTileState(id, 1)
		if name == "square_lever" then
			raiseSquareWall()
		end
	else
		setClickObjectTileState(id, 2)
		if name == "square_lever" then
			lowerSquareWall()
		end
	end
end

-- A chest opens once and stays open.
function openChest(id, param2, name)
	setClickObjectTileState(id, 2)
	setClickObjectHighlightable(id, false)
end

-- Knocking a barrel lifts its lid; the lid is back on a minute later, once nobody looks.
function knockBarrel(id, param2, name)
	setClickObjectTileState(id, 2)
	setClickObjectHighlightable(id, false)
	setTimeToReset(id, 60)
end

-- The script-made level objects of every session, made once the levels and the saved
-- progress are in (the session's first call of visElUpdateChange).
local levelObjectsMade = false

local function makeLevelObjects()
	local lever = getClickObjectID("square_lever")
	if lever < 0 or getClickObjectTileState(lever) ~= 2 then
		raiseSquareWall()
	end
end

local visElUpdateChangeOfTheStory = visElUpdateChange

function visElUpdateChange()
	if visElUpdateChangeOfTheStory then
		visElUpdateChangeOfTheStory()
	end
	if not levelObjectsMade then
		levelObjectsMade = true
		makeLevelObjects()
	end
end
