-- Menus: a menu bar with two panes; choosing an item fires its Action.
local open = orvo.new("MenuAction", {"Open"})
local save = orvo.new("MenuAction", {"Save"})
local file_pane = orvo.new("MenuPane", {open, save})
local file = orvo.new("SubMenu", {"File", ["cascade-pane"] = file_pane})
local edit_pane = orvo.new("MenuPane", {orvo.new("MenuAction", {"Undo"})})
local bar = orvo.new("MenuBar", {file, orvo.new("SubMenu", {"Edit", ["cascade-pane"] = edit_pane})})

for _, item in ipairs({open, save}) do
  item:on("Action", function(e) print("chose:      " .. item:test_description()) end)
end

file_pane:test_run("Select", "Save")
orvo.run_until_idle()
file_pane:test_run("Select", "#0")
orvo.run_until_idle()

edit_pane:add(orvo.new("MenuAction", {"Redo"}))
print("bar type:   " .. bar:test_type_name() .. ", pane type: " .. edit_pane:test_type_name())
local ok, err = pcall(function() file_pane:test_run("Select", "Close") end)
print("no Close:   " .. tostring(err))
