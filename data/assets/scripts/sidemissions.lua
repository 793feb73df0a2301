-- The demo story's side missions: optional errands that come and go. The demo tells none of
-- them; each waits until the story completes it.
gSideMissions = {
	"missioncardguardgambling1", "missionmarin1", "missionmarin2",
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
