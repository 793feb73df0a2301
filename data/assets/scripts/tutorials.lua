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
end

gStartupFilesRun = true
