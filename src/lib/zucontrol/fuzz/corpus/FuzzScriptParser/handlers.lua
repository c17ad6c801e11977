count = 0
function m_state_OnCurrentSelectionChanged() count = count + 1 end
m_state:CreateEngine("x")
