-- The demo story's click objects and dealers.

-- ---- the horse dealer ----

-- The dealer of the pen south-west of the square in "france" (dealer number 1).
gHorseDealers = {[1] = "horsedealer"}
-- His horses, cheapest first: the chat offers the first one the hero does not own.
gDealerHorses = {"horse7", "horse8", "horse9", "horse10", "horse11"}

-- The dealer names the horse, its quality and its price, and asks whether the hero takes it,
-- in a bubble with two answers; yes buys it (buyHorse). A hero who cannot pay the price is
-- told so instead, and no horse changes hands. Runs on a script thread of its own.
function offerHorse(dealer, horse)
  local dealerName = gHorseDealers[dealer]
  if dealerName == nil or not vehicleExists(horse) then
    return
  end
  if not isHorseBuyable(horse) then
    sayFor(dealerName, 4, getString("demo_dealer_not_for_sale"))
    return
  end
  faceCharacter(dealerName, "corvellin")
  local price = getHorseBuyPrice(horse)
  if getMoney() < price then
    sayFor(dealerName, 5, getString("demo_dealer_cannot_pay", getHorseDisplayQuality(horse),
      francsText(price), francsText(getMoney())))
    return
  end
  local answer = ask(dealerName, getString("demo_dealer_offer", getHorseDisplayQuality(horse),
    francsText(price)), getString("demo_dealer_yes"), getString("demo_dealer_no"))
  if answer == 0 then
    buyHorse(dealer, horse)
  end
end

-- The hero buys the horse from its dealer: he pays its price, the horse is his and wears its
-- tack, and a horse he owned before goes back to the dealer's pen, the dealer paying what it
-- is worth to him when he buys such horses.
function buyHorse(dealer, horse)
  local dealerName = gHorseDealers[dealer]
  local price = getHorseBuyPrice(horse)
  if getMoney() < price then
    return
  end
  removeMoney(price)
  local old = getCharacterOwnedHorseName("corvellin")
  setOwnedHorse("corvellin", horse)
  removeHorseDealer(horse)
  if old ~= "" and old ~= horse then
    if isHorseSellable(old) then
      addMoney(getHorseSellPrice(old))
    end
    setHorseToDealer(old, dealer, false)
  end
  if dealerName ~= nil then
    sayFor(dealerName, 4, getString("demo_dealer_sold"))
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

-- Each named lever lowers and raises a palisade, a visibility group of stakes in the level:
-- the one by the seats west of the start of "france" the palisade across the road to the
-- boat for England, the one on the square the palisade across the meadow north of it. A
-- lever's position is saved with the progress and a group's visibility is not, so each
-- session raises every palisade whose lever stands up (state 1). While the road's palisade
-- stands, a trigger area before it has the hero wonder how to get past.
gLeverPalisades = {start_lever = "start_palisade", square_lever = "square_palisade"}
local kPalisadeHintArea = {-10400, 16600, -10330, 17960}
local palisadeHintArea = -1

local function raisePalisade(lever)
  setToggleVisElsVisible(gLeverPalisades[lever], true)
  if lever == "start_lever" and palisadeHintArea < 0 then
    palisadeHintArea = addTriggerArea("", "palisadeHint", false, "france", kPalisadeHintArea)
  end
end

local function lowerPalisade(lever)
  setToggleVisElsVisible(gLeverPalisades[lever], false)
  if lever == "start_lever" and palisadeHintArea >= 0 then
    removeTriggerArea(palisadeHintArea)
    palisadeHintArea = -1
  end
end

function palisadeHint()
  heroThinks(getString("demo_think_palisade"))
  wait(8)
end

-- Throws a lever over: state 1 is up (its palisade stands), state 2 pulled down.
function pullLever(id, param2, name)
  if gLeverPalisades[name] == nil then
    return
  end
  if getClickObjectTileState(id) == 2 then
    setClickObjectTileState(id, 1)
    raisePalisade(name)
  else
    setClickObjectTileState(id, 2)
    lowerPalisade(name)
  end
end

-- What a container gives: each item and each sum of money of the loot rules' list hops out
-- onto a free spot of the object's drop area, in front of it.
local function throwOut(id, stuff)
  local x, y = getClickObjectPos(id)
  local level = getClickObjectLevel(id)
  local dropX = x + getDropOffsetX(id)
  local dropY = y + getDropOffsetY(id)
  for i, thing in ipairs(stuff) do
    local spread = (i - (#stuff + 1) / 2) * 30
    local px, py = getGoodDropPos(level, dropX + spread, dropY, getDropWidth(id),
      getDropHeight(id))
    if type(thing) == "number" then
      createMoney("", thing, level, px, py, true)
    else
      createItem("", thing, level, px, py, true)
    end
  end
end

-- The story may give a container more than its loot: gContainerHooks[name](id) (utilities.lua)
-- runs once the container is open.

local function opened(id, name)
  local hook = gContainerHooks[name]
  if hook then
    hook(id)
  end
end

-- A container opens once and stays open, throwing out the stuff its loot rules give.
local function openOnce(id, name, stuff)
  setClickObjectTileState(id, 2)
  setClickObjectHighlightable(id, false)
  throwOut(id, stuff)
  opened(id, name)
end

-- A chest opens once and stays open, throwing out what the loot rules give for a chest.
function openChest(id, param2, name)
  openOnce(id, name, getChestListOfStuff())
end

-- A crate breaks open once and stays open, throwing out what the loot rules give for a crate.
function openCrate(id, param2, name)
  openOnce(id, name, getCrateListOfStuff())
end

-- Knocking a barrel lifts its lid and throws out what the barrel's loot rules give. The lid
-- is back on a minute later, once nobody looks.
function knockBarrel(id, param2, name)
  setClickObjectTileState(id, 2)
  setClickObjectHighlightable(id, false)
  setTimeToReset(id, 60)
  throwOut(id, getBarrelListOfStuff())
end

-- The script-made level objects of every session: each palisade whose lever stands up.
onSessionStart(function()
  for lever in pairs(gLeverPalisades) do
    local id = getClickObjectID(lever)
    if id < 0 or getClickObjectTileState(id) ~= 2 then
      raisePalisade(lever)
    end
  end
end)
