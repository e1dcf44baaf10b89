-- Buttons: a click on a command button, a check button toggled by the user, a repeating button held
-- for half a second of virtual time.
local ok = orvo.new("CommandButton", {label = "OK"})
ok:on("Action", function() print("clicked:    OK") end)
orvo.click(ok)
orvo.run_until_idle()

local check = orvo.new("CheckButton", {label = "Wrap lines"})
orvo.click(check)
orvo.run_until_idle()
print("checked:    " .. tostring(check:value()))

local ticks = 0
local more = orvo.new("CommandButton", {label = "More", ["repeating?"] = true})
more:on("Action", function() ticks = ticks + 1 end)
orvo.press(more)
orvo.advance(0.5)
orvo.release(more)
orvo.run_until_idle()
print("held 0.5 s: " .. ticks .. " actions")
