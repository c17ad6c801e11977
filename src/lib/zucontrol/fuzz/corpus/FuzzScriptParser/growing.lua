
for i = 1, 1e14 do s = string.rep("x", i) end
