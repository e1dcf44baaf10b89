-- Text editing with undo: typing into a text field, undoing and redoing it.
local field = orvo.new("TextField")
local changes = 0
field:on("ValueChanged", function() changes = changes + 1 end)

orvo.type(field, "Hello, world")
orvo.run_until_idle()
print("typed:      " .. field:value())
print("changes:    " .. changes)

field:undo()
print("undone:     " .. field:value())
print("can redo:   " .. tostring(field:can_redo()))
field:redo()
print("redone:     " .. field:value())

field:set_value("Replaced")  -- a programmatic change: no event, but undoable
print("set:        " .. field:value())
field:undo()
print("undone set: " .. field:value())

