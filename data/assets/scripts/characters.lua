-- The demo story's characters: their "init_", "runAI_", "chat_", "place_" and "dress_"
-- functions, named after each character, each called with the character's name. Every init_
-- runs once at the start of a session, after all characters exist, and dresses its character:
-- the hero in its hand-made outfit (a bundle of charactermultipieces.xml), the others through
-- the random dresser, each by its own seed, so that a seed always gives the same clothes (the
-- companions in the sabrenauts' uniform, the townswomen in Rochellais clothes under a long
-- skirt). The runAI_ functions run as coroutines, resumed once a frame while the character's
-- state allows it.
gCharacters = {}

-- Where the demo's characters stand in "france": around the hero's start (-9630, 17280),
-- on the grass and the road between the inn and the roadside chest.
gCharacterSpots = {
  vastro = {-9500, 17300},
  selvio = {-9360, 17400},
  margaux = {-9560, 17150},
  laundress = {-9700, 17480},
  shopkeeper = {-9300, 17220},
  -- The brigands wait west of the start, away from the road to the inn.
  brigand1 = {-9950, 17220},
  brigand2 = {-9970, 17360},
  pistoleer = {-9960, 17140},
  -- Beside his pen on the meadow south-west of the square.
  horsedealer = {790, 3920},
}

-- Dresses the character in a bundle of charactermultipieces.xml.
local function wear(name, outfit)
  addCharacterMultiPiece(name, outfit)
end

-- Puts the character at its spot.
local function placeAtSpot(name)
  local spot = gCharacterSpots[name]
  placeCharacter(name, "france", spot[1], spot[2])
end

-- Turns the character to each direction of the list in turn, one every few seconds, for ever.
local function lookAround(name, directions, pause)
  while true do
    for _, d in ipairs(directions) do
      wait(pause)
      setBaseFaceDirection(name, d[1], d[2])
    end
  end
end

-- The hero: the session places it and starts its AI once all characters exist.
function init_corvellin(name)
  gCharacters[name] = true
  wear(name, "outfit_corvellin")
end

-- A new game gives the hero his sabre, an old flintlock pistol and riding boots, each an
-- equipped stack of his inventory like anything he picks up or buys later, and a little of his
-- pay. The inventory is saved with the game, so this is done once.
local kStartPurse = 40
onSessionStart(function()
  -- He carries a firearm from the first day: the screens show his ranged attack with his
  -- other stats.
  setBoolean("gunsAvailable", true)
  if getBoolean("demo_start_kit") then
    return
  end
  setBoolean("demo_start_kit", true)
  for _, item in ipairs({"sword_1", "pistol_flintlock_1", "boots_1"}) do
    setInventoryItem(item, 1)
    equipItem(item)
  end
  loadRanged("corvellin")
  setPlayerHasShoes()
  addMoney(kStartPurse)
end)

function runAI_corvellin(name)
end

-- Vastro keeps an eye on the hero.
function init_vastro(name)
  gCharacters[name] = true
  placeAtSpot(name)
  setBaseFaceCharacter(name, "corvellin")
  setBaseChatString(name, getString("demo_chat_vastro"))
  randomDressSabrenaut(name, 0, 3)
end

function runAI_vastro(name)
  while true do
    coroutine.yield()
  end
end

function chat_vastro(name, partner)
  oneLineChat(name, partner, getString("demo_chat_vastro_short"))
end

-- Selvio watches the road both ways.
function init_selvio(name)
  gCharacters[name] = true
  placeAtSpot(name)
  setBaseFaceDirection(name, -1, 0)
  setBaseChatString(name, getString("demo_chat_selvio"))
  randomDressSabrenaut(name, 0, 14)
end

function runAI_selvio(name)
  lookAround(name, {{1, 0}, {0, 1}, {-1, 0}}, 3)
end

function chat_selvio(name, partner)
  oneLineChat(name, partner, getString("demo_chat_selvio_short"))
end

-- Gurdane waits for the hero in the inn, on the seat by the west wall, and looks about him
-- now and then.
function init_gurdane(name)
  gCharacters[name] = true
  sitCharacter(name, "inn_seat")
  setBaseFaceDirection(name, 0, 1)
  setBaseChatString(name, getString("demo_chat_gurdane"))
  randomDressSabrenaut(name, 0, 27)
end

function runAI_gurdane(name)
  lookAround(name, {{-1, 1}, {1, 0}, {0, 1}}, 4)
end

function chat_gurdane(name, partner)
  oneLineChat(name, partner, getString("demo_chat_gurdane_short"))
end

-- Margaux keeps the inn and watches its door.
function init_margaux(name)
  gCharacters[name] = true
  setWoman(name, true)
  placeAtSpot(name)
  setBaseFaceDirection(name, 0, 1)
  randomDressRochellais(name, 0.5, 122)
  addCharacterPiece(name, "skirt_long", 0.55, 0.42, 0.3, 1)
end

function runAI_margaux(name)
  lookAround(name, {{1, -1}, {0, 1}}, 5)
end

function chat_margaux(name, partner)
  oneLineChat(name, partner, getString("demo_chat_margaux"))
end

-- The laundress walks nowhere; she turns from the road to the grass.
function init_laundress(name)
  gCharacters[name] = true
  setWoman(name, true)
  placeAtSpot(name)
  setBaseFaceDirection(name, -1, 0)
  randomDressRochellais(name, 0.5, 139)
  addCharacterPiece(name, "skirt_long", 0.35, 0.45, 0.7, 1)
end

function runAI_laundress(name)
  lookAround(name, {{0, -1}, {-1, 0}}, 6)
end

function chat_laundress(name, partner)
  oneLineChat(name, partner, getString("demo_chat_laundress"))
end

-- The shopkeeper sells the demo's goods and buys what the hero carries.
gShopGoods = {"ointment", "sword_1", "rapier_1", "pistol_flintlock_1", "musket_1", "shirt_1",
  "tabbard_1", "hat_1", "gloves_1", "pants_1", "boots_1", "collar_1", "sash_1", "belt_1",
  "ring_gold"}

function init_shopkeeper(name)
  gCharacters[name] = true
  placeAtSpot(name)
  setBaseFaceDirection(name, -1, 0)
  randomDressRochellais(name, 0.5, 157)
end

function runAI_shopkeeper(name)
  lookAround(name, {{-1, 0}, {0, 1}}, 7)
end

-- Asks what the hero wants; the answer opens the buy screen on his goods or the sell screen.
-- A hero dressed like a gentleman (the honour of what he wears) is greeted as one. The chat
-- ends as the screen opens; once it has closed again the shopkeeper thanks him for his trade.
function chat_shopkeeper(name, partner)
  faceCharacter(name, partner)
  local greeting = getString("demo_shop_greeting")
  if getPlayerClothingHonour() >= 2 then
    greeting = getString("demo_shop_greeting_gentleman")
  end
  local choice = ask(name, greeting, getString("demo_shop_buy"), getString("demo_shop_sell"),
    getString("demo_shop_nothing"))
  gFrancsBeforeTrade = getMoney()
  if choice == 0 then
    activateBuyScreen(gShopGoods)
  elseif choice == 1 then
    activateSellScreen()
  else
    return
  end
  activateScript("shopkeeperThanks")
end

function shopkeeperThanks()
  waitUntil(function() return not isBuyScreenShowing() and not isSellScreenShowing() end)
  if getMoney() < gFrancsBeforeTrade then
    sayFor("shopkeeper", 4, getString("demo_shop_thanks"))
  elseif getMoney() > gFrancsBeforeTrade then
    sayFor("shopkeeper", 4, getString("demo_shop_bought"))
  end
end

-- The brigands stand about until the hero comes within this many units of one of them; then
-- they are his enemies and fall on him: the swordsmen take the slots around him, the
-- pistoleer shoots from where he can.
local kBrigandAmbushDistance = 260
gBrigands = {"brigand1", "brigand2", "pistoleer"}

-- The first fight teaches the heavy hit: the brigands lose their nerve soon and often (one of
-- them sweats), and the hero has a while to click on the one who sweats. Once the fight is
-- over, won or lost, the combat engine's own timing holds again.
local kFirstLapseAfter = 1
local kLapseEvery = 2.5
local kLapseClickTime = 3

function firstFightEnds()
  waitUntil(function()
    if not isCharacterAlive("corvellin") then
      return true
    end
    for _, name in ipairs(gBrigands) do
      if isCharacterAlive(name) then
        return false
      end
    end
    return true
  end)
  setOverrideTimeUntilConcentrationLapse(false, 0)
  setDefaultPlayerAllowClickTime()
end

local firstFightStarted = false
local function startFirstFight()
  if firstFightStarted then
    return
  end
  firstFightStarted = true
  setOverrideTimeUntilConcentrationLapse(true, kLapseEvery)
  setTimeUntilConcentrationLapse(kFirstLapseAfter)
  setPlayerAllowClickTime(kLapseClickTime)
  activateScript("firstFightEnds")
end

-- A brigand the hero has beaten stays beaten: the story remembers each one felled in a saved
-- variable, as it remembers the levers, and a later session does not set him up again.
local function brigandBeaten(name)
  return getBoolean("demo_beaten_" .. name)
end

function rememberBeatenBrigands()
  waitUntil(function()
    local standing = false
    for _, name in ipairs(gBrigands) do
      if not brigandBeaten(name) then
        if isCharacterAlive(name) then
          standing = true
        else
          setBoolean("demo_beaten_" .. name, true)
        end
      end
    end
    return not standing
  end)
end

onSessionStart(function()
  activateScript("rememberBeatenBrigands")
end)

local function brigandWaitsForHero(name)
  if brigandBeaten(name) then
    return
  end
  while true do
    local x, y = getCharacterPos(name)
    local hx, hy = getCharacterPos("corvellin")
    local dx, dy = hx - x, hy - y
    if getCharacterLevel(name) == getCharacterLevel("corvellin")
        and dx * dx + dy * dy < kBrigandAmbushDistance * kBrigandAmbushDistance then
      startFirstFight()
      makeEnemies(name, "corvellin")
      return
    end
    coroutine.yield()
  end
end

-- Spoken to before they fall on him (a click on one from afar), the brigands take it as the
-- hero's challenge: that one is his enemy at once, and the others join in as he comes near.
local function brigandIsChallenged(name)
  startFirstFight()
  makeEnemies(name, "corvellin")
end

local function initBrigand(name)
  gCharacters[name] = true
  if brigandBeaten(name) then
    placeCharacter(name, "", 0, 0)
  else
    placeAtSpot(name)
  end
  -- Worn out from the road: a quarter of their strength left, and poor fighters at that
  -- (melee attack, defence, honour, ranged attack), so that a hero who keeps clicking on
  -- them wins more often than not.
  setRatioHealth(name, 0.25)
  setStatsCalculatorStatic(name, 3, 3, 1, 2)
  setHasLootDrop(name, true)
  setBaseFaceDirection(name, 1, 0)
end

function init_brigand1(name)
  initBrigand(name)
  randomDressEnemy(name, 0.5, 201)
  setMeleeWeapon(name, "sword_1")
end

function runAI_brigand1(name)
  brigandWaitsForHero(name)
end

function chat_brigand1(name, partner)
  brigandIsChallenged(name)
end

function init_brigand2(name)
  initBrigand(name)
  randomDressEnemy(name, 0.5, 202)
  setMeleeWeapon(name, "sword_1")
end

function runAI_brigand2(name)
  brigandWaitsForHero(name)
end

function chat_brigand2(name, partner)
  brigandIsChallenged(name)
end

function init_pistoleer(name)
  initBrigand(name)
  randomDressEnemy(name, 0.5, 203)
  setRangedWeapon(name, "pistol_flintlock_1")
end

function runAI_pistoleer(name)
  brigandWaitsForHero(name)
end

function chat_pistoleer(name, partner)
  brigandIsChallenged(name)
end

-- The horse dealer stands by his pen and watches the hero; a chat offers the cheapest horse of
-- the pen that the hero does not own (offerHorse and buyHorse, in clickobjects.lua).
function init_horsedealer(name)
  gCharacters[name] = true
  placeAtSpot(name)
  setBaseFaceDirection(name, -1, 0)
  randomDressRochellais(name, 0.5, 171)
end

function runAI_horsedealer(name)
  lookAround(name, {{-1, 0}, {-1, 1}}, 5)
end

function chat_horsedealer(name, partner)
  local owned = getCharacterOwnedHorseName(partner)
  for _, horse in ipairs(gDealerHorses) do
    if horse ~= owned then
      offerHorse(1, horse)
      return
    end
  end
end

-- ---- the harbour in England ----

-- Where the story's people stand in "england": two of the cardinal's guards either side of
-- Captain Harlowe's door on the quay, the harbour's watchman at the north end of the lane.
gEnglandSpots = {
  cardguard1 = {-610, 130},
  cardguard2 = {-510, 130},
  watchman = {0, -560},
  -- Where the sailor waits once his errand is done: by Harlowe's boat.
  marin = {520, 300},
}

local function placeInEngland(name)
  local spot = gEnglandSpots[name]
  placeCharacter(name, "england", spot[1], spot[2])
end

-- The cardinal's guards keep Harlowe's door (the door lock of missions.lua keeps the hero
-- out) until the old powder store goes up; then they run to the ruin, and they come back
-- for the hero once he has seen Harlowe (missions.lua gives them their orders). A fair
-- fight for a hero of the second level: sword fencers of middling strength, worn out by
-- their long watch in the rain.
local function initCardinalsGuard(name)
  gCharacters[name] = true
  placeInEngland(name)
  setBaseFaceDirection(name, 0, 1)
  setBaseChatString(name, getString("demo_chat_cardguard"))
  setMeleeWeapon(name, "rapier_1")
  setStatsCalculatorStatic(name, 4, 4, 2, 3)
  setRatioHealth(name, 0.4)
  setHasLootDrop(name, true)
end

function init_cardguard1(name)
  initCardinalsGuard(name)
  randomDressCardinalsGuard(name, 0.6, 311)
end

function init_cardguard2(name)
  initCardinalsGuard(name)
  randomDressCardinalsGuard(name, 0.6, 312)
end

function runAI_cardguard1(name)
end

function runAI_cardguard2(name)
end

-- The harbour's watchman walks his rounds: up the lane, past Harlowe's house, along the quay,
-- then he sits a while on the bench by the lane, and starts again. Each round is a queue of
-- goals that his character works through by itself.
gWatchmanRound = {{0, -560}, {-240, -160}, {300, 120}}

function init_watchman(name)
  gCharacters[name] = true
  placeInEngland(name)
  setBaseChatString(name, getString("demo_chat_watchman"))
  randomDressGuardsman(name, 0.4, 321)
end

function runAI_watchman(name)
  while true do
    for _, point in ipairs(gWatchmanRound) do
      addGoalGetToPoint(name, point[1], point[2], "england", false)
    end
    addGoalSitInChair(name, "england_bench", false, false)
    waitUntil(function() return not characterHasGoal(name) end)
    wait(6)
  end
end

-- Marin, a sailor of Harlowe's, sits glumly on a crate on the quay until his errand is done
-- (sidemissions.lua); then he stands by Harlowe's boat in his best hat. Which of the two is
-- his character change tracker's business (characterchangetrackers.xml): at the start of
-- every session it restores the one the saved progress calls for, and it notices the moment
-- the errand is done.
function init_marin(name)
  gCharacters[name] = true
  randomDressRochellais(name, 0.2, 331)
  setBaseChatString(name, getString("demo_chat_marin_waiting"))
end

function runAI_marin(name)
end

function marinWaits(name)
  sitCharacter(name, "marin_seat")
  setBaseFaceDirection(name, 0, 1)
  setBaseChatString(name, getString("demo_chat_marin_waiting"))
end

function marinCheers(name)
  placeInEngland(name)
  setBaseFaceDirection(name, -1, 1)
  clearCharacterPieces(name)
  for _, outfit in ipairs({"body_dressed", "shirt_white", "breeches_grey", "boots_brown_pair"}) do
    addCharacterMultiPiece(name, outfit)
  end
  randomDressHair(name, 0, 332)
  addCharacterPiece(name, "feather_hat_plain", 0.2, 0.25, 0.55, 1)
  setBaseChatString(name, getString("demo_chat_marin_happy"))
end

-- Captain Harlowe waits by his fire for the letter. His hair is his own, grey and long.
function init_harlowe(name)
  gCharacters[name] = true
  clearCharacterPieces(name)
  addCharacterMultiPiece(name, "body_dressed")
  addCharacterMultiPiece(name, "doublet_green")
  addCharacterMultiPiece(name, "breeches_brown")
  addCharacterMultiPiece(name, "boots_black_pair")
  randomDressHair(name, 0, 341)
  addCharacterPiece(name, "hat_tricorne", 0.15, 0.15, 0.2, 1)
  sitCharacter(name, "harlowe_chair")
  setBaseChatString(name, getString("demo_chat_harlowe"))
end

function runAI_harlowe(name)
end
