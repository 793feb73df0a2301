-- The demo story's click objects and dealers.

-- A click on a horse of a horse dealer: the dealer's number and the horse's name. The
-- dealer offers the horse in a bubble; the buying itself comes with the dealers.
function buyHorseScript(dealer, horse)
  setStringVar("lastHorseOffered", horse)
  setInt("lastHorseDealer", dealer)
end
