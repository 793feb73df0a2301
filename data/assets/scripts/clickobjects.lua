-- The demo story's click objects and dealers.

-- ---- the horse dealer ----

-- The dealer of the pen south-west of the square in "france" (dealer number 1).
gHorseDealers = {[1] = "horsedealer"}
-- His horses, cheapest first: the chat offers the first one the hero does not own.
gDealerHorses = {"horse7", "horse8", "horse9", "horse10", "horse11"}

-- The dealer asks whether the hero takes the horse, in a bubble with two answers; yes buys
-- it (buyHorse). Runs on a script thread of its own.
function offerHorse(dealer, horse)
  local dealerName = gHorseDealers[dealer]
  if dealerName == nil or not vehicleExists(horse) then
    return
  end
  if not isHorseBuyable(horse) then
    autoDeleteBubble(characterSay(dealerName, true, 4, 300, true, "That one is not for sale."))
    return
  end
  faceCharacter(dealerName, "corvellin")
  local ask = characterSay(dealerName, false, 0, 0, true,
    "A " .. getHorseDisplayQuality(horse) .. " horse, sir, for " ..
      francsText(getHorseBuyPrice(horse)) .. ". Will you have it?",
    "I'll take it.", "Not today.")
  if ask < 0 then
    return
  end
  waitUntil(function() return bubbleDone(ask) end)
  local answer = bubbleOptionPressed(ask)
  deleteBubble(ask)
  if answer == 0 then
    buyHorse(dealer, horse)
  end
end

-- The hero buys the horse from its dealer: he pays what he has up to the price (the dealer
-- trusts a sabrenaut for the rest), the horse is his and wears its tack, and a horse he owned
-- before goes back to the dealer's pen in part exchange.
function buyHorse(dealer, horse)
  local dealerName = gHorseDealers[dealer]
  local price = getHorseBuyPrice(horse)
  removeMoney(math.min(price, getMoney()))
  local old = getCharacterOwnedHorseName("corvellin")
  setOwnedHorse("corvellin", horse)
  removeHorseDealer(horse)
  if old ~= "" and old ~= horse then
    setHorseToDealer(old, dealer, false)
  end
  if dealerName ~= nil then
    autoDeleteBubble(characterSay(dealerName, true, 4, 300, true, "She is yours. Ride her well."))
  end
end

-- A click on a horse of a horse dealer: the dealer's number and the horse's name.
function buyHorseScript(dealer, horse)
  setStringVar("lastHorseOffered", horse)
  setInt("lastHorseDealer", dealer)
  offerHorse(dealer, horse)
end

-- ---- click objects: each kind's activate function gets the object's id, its param2 and its
-- name ----

-- Each named lever raises and lowers an invisible wall (a collision area): the one west of
-- the start of "france" closes off the far west of the meadow, the one on the square the
-- meadow north of the square. A lever's position is saved with the progress; a wall is a
-- script-made object that no save keeps, so it is raised again at the start of every session
-- unless its lever stands pulled.
gLeverWalls = {
	start_lever = {level = "france", rect = {-10420, 16600, -10400, 17960}},
	square_lever = {level = "france", rect = {640, 2290, 2560, 2310}},
}
-- The trigger area of each lever's wall; -1 while the wall is down.
gLeverWall = {start_lever = -1, square_lever = -1}

local function raiseWall(lever)
	local wall = gLeverWalls[lever]
	if wall and gLeverWall[lever] < 0 then
		gLeverWall[lever] = addTriggerArea("", "", true, wall.level, wall.rect)
	end
end

local function lowerWall(lever)
	if gLeverWalls[lever] and gLeverWall[lever] >= 0 then
		removeTriggerArea(gLeverWall[lever])
		gLeverWall[lever] = -1
	end
end

-- Throws a lever over: state 1 is up (its wall stands), state 2 pulled down.
function pullLever(id, param2, name)
	if getClickObjectTileState(id) == 2 then
		setClickObjectTileState(id, 1)
		raiseWall(name)
	else
		setClickObjectTileState(id, 2)
		lowerWall(name)
	end
end

-- A chest opens once and stays open.
function openChest(id, param2, name)
	setClickObjectTileState(id, 2)
	setClickObjectHighlightable(id, false)
end

-- Knocking a barrel lifts its lid and throws out what the barrel's loot rules give: items
-- and money hop out in front of it. The lid is back on a minute later, once nobody looks.
function knockBarrel(id, param2, name)
	setClickObjectTileState(id, 2)
	setClickObjectHighlightable(id, false)
	setTimeToReset(id, 60)
	local x, y = getClickObjectPos(id)
	local level = getClickObjectLevel(id)
	local stuff = getBarrelListOfStuff()
	for i, thing in ipairs(stuff) do
		local dx = (i - (#stuff + 1) / 2) * 30
		if type(thing) == "number" then
			createMoney("", thing, level, x + dx, y + 40, true)
		else
			createItem("", thing, level, x + dx, y + 40, true)
		end
	end
end

-- The script-made level objects of every session, made once the levels and the saved
-- progress are in (the session's first call of visElUpdateChange).
local levelObjectsMade = false

local function makeLevelObjects()
	for lever in pairs(gLeverWalls) do
		local id = getClickObjectID(lever)
		if id < 0 or getClickObjectTileState(id) ~= 2 then
			raiseWall(lever)
		end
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
