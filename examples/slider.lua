-- A slider: its domain, unit and block steps, and the events a user's change queues.
local slider = orvo.new("Slider", {value = 20})
local changed = 0
slider:on("ValueChanged", function() changed = changed + 1 end)

print("start:      " .. slider:value())
slider:adjust_by_units(3)
print("3 units:    " .. slider:value())
slider:adjust_by_blocks_with_events(1)
orvo.run_until_idle()
print("1 block:    " .. slider:value() .. " (" .. changed .. " ValueChanged)")
slider:set_value(500)
print("clamped:    " .. slider:value())
local ok, err = pcall(function() slider:set_value("far") end)
print("refused:    " .. tostring(err))
