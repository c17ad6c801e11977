x = 1
string.find(string.rep("a", 5000), "a*a*a*b")
local t = {} for i = 1, 1e6 do t[i] = ("x"):rep(100) end
