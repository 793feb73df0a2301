-- The demo story's tutorials: "tutorial_" functions named after each, started by the
-- tutorial manager with the tutorial's name and number. The last start-up file: the
-- session's managers register their functions after it has run.

-- The level-up window's two dialogues, once per game: before its stats grow and after.
function tutorial_levelup(name, number)
  setQuickInfoTag(getString("tutorial_levelup"))
end

function tutorial_levelupb(name, number)
  setQuickInfoTag(getString("tutorial_levelupb"))
end
-- The demo story's tutorials: "tutorial_" functions named after each, given the page number;
-- each answers the string key of that page's text, or nil past its last page. The last
-- start-up file: the session's managers register their functions after it has run.

-- The map shows markers of more than one mission: a click on one follows its mission.
function tutorial_multimarker(number)
	if number == 0 then
		return "tut_multimarker"
	end
	return nil
-- The demo story's tutorials: "tutorial_" functions named after each, started with the
-- tutorial's name and a number. The last start-up file: the session's managers register
-- their functions after it has run.

-- A box with the text and an OK button over the current screen; it closes once OK is
-- pressed.
local function okTutorial(text)
  addDialogue()
  setTutText(text)
  setTutMinSize(320, 90)
  setTutHasOkButton(true)
  tutAutoPlacement()
  waitUntil(function() return didTutorialAllowedAction() end)
  removeDialogue()
end

-- The first time the shop's goods show: how to buy.
function tutorial_buyitems(name, number)
  okTutorial("Click on an item to see its price and what it does, then press Buy (or the B "
    .. "key). What you wear now can be traded in when your francs fall short.")
end

-- The inventory opened with every slot taken: selling makes room.
function tutorial_fullinventoryininventory(name, number)
  okTutorial("Your inventory is full. Drop what you do not need, or sell it in a shop.")
end

-- After a few sales with the Sell button: the key that sells faster.
function tutorial_sellitemskey(name, number)
  okTutorial("Selling many things? Select one and press the S key to sell it at once.")
end

gStartupFilesRun = true
