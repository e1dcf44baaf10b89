-- A tree control over a tree model: nodes added later, expansion, the current node and selection.
local function node(data, children)
  local n = orvo.new("DefaultTreeNode", {["node-data"] = data})
  for _, c in ipairs(children or {}) do n:append(c) end
  return n
end

local fruit = node("Fruit", {node("Apple"), node("Pear")})
local root = node("Food", {fruit, node("Bread")})
local tree = orvo.new("TreeControl", {["data-model"] = orvo.new("TreeModel", {root = root})})
local currents = 0
tree:on("CurrentNodeChanged", function() currents = currents + 1 end)

print("top level:  " .. root:size() .. " nodes, first " .. root:get(0):node_data())
fruit:append(node("Plum"))
print("fruit:      " .. fruit:size() .. " nodes, parent " .. fruit:parent():node_data())

tree:expand_node(fruit)
tree:set_current_node(fruit:get(1))
orvo.run_until_idle()
print("current:    " .. tree:current_node():node_data() .. " (" .. currents .. " CurrentNodeChanged)")
tree:test_run("Select", "Food;Bread")
print("selected:   Bread (current: " .. tree:current_node():node_data() .. ")")
local ok, err = pcall(function() tree:test_run("Select", "Food;Meat") end)
print("no Meat:    " .. tostring(err))
