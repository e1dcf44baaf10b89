-- A list box with selection: single and multiple selection, selection events, values added later.
-- A list box's value is an array of the selected values.
local box = orvo.new("ListBox", {"red", "green", "blue", ["selection-policy"] = "single"})
print("items:      " .. box:size())

local events = 0
box:on("ValueChanged", function() events = events + 1 end)
box:test_run("Select", "#1")
orvo.run_until_idle()
print("selected:   " .. table.concat(box:value(), ","))
print("events:     " .. events)

box:select_index(2)
print("selected:   " .. table.concat(box:value(), ",") .. " (events still " .. events .. ")")

box:append("yellow")
box:set_value({"yellow"})
print("value set:  " .. table.concat(box:value(), ",") .. " at " .. table.concat(box:selected_indices(), ","))

local many = orvo.new("ListBox", {"a", "b", "c", "d", ["selection-policy"] = "multiple"})
many:set_value({"b", "d"})
print("multiple:   " .. table.concat(many:value(), ",") .. " (" .. many:selected_item_count() .. " selected)")
