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
