x = tostring(io) .. tostring(os) .. tostring(require)
load("\27Lua")
m_state.SaveFile("/tmp/x")
m_state.NoSuchMember()
