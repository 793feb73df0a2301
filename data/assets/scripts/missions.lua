-- The demo story's missions. Each mission's "execute_" function runs on its own thread
-- while the mission is active; the names come with the missions.

-- Called after every mission change: scripts show or hide the groups of level elements that
-- depend on the story so far.
function visElUpdateChange()
end

-- The first mission of a new game: the view follows the hero, a cannon salutes him from
-- just beside him while the title fades and he says where he is, and the demo's story waits
-- here.
function execute_missiontarbes1(name)
	setCameraFollowCharacter("corvellin", false)
	local x, y = getCameraPos()
	createCannonParticles(x + 60, y + 20, true)
	setQuickInfoTag(getString("demo_arrival"))
	fadeOutTitle(3)
	-- Margaux asks the hero his business the first time he walks up to her (in place of
	-- her usual greeting); his answer decides what she tells him.
	local talk = setWaitingForTalk("corvellin", "margaux", false)
	if talk >= 0 then
		waitUntil(function() return hasWaitingTalkOccured(talk) end)
		setDoneWaitingTalk(talk)
		local ask = characterSay("margaux", false, 0, 0, true, "What brings you to Tarbes, sir?",
			"Work, if there is any.", "Only passing through.")
		waitUntil(function() return bubbleDone(ask) end)
		local answer = bubbleOptionPressed(ask)
		deleteBubble(ask)
		local reply = "Then the road south is yours. Safe travels."
		if answer == 0 then
			reply = "Ask at the harbour. They always need hands."
		end
		local said = characterSay("margaux", true, 5, 300, true, reply)
		autoDeleteBubble(said)
	end
	while true do
		coroutine.yield()
	end
end
