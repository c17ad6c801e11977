// A named kernel edit of the module.
#include "scope/ZurenderEditScope.h"

#include "scope/ZurenderResourceScope.h"
#include "state/LcOpState.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"

// Opens and closes one kernel edit, with m_state serving both as the mark of an open edit and as
// the state to close.
ZurenderEditScope::~ZurenderEditScope()
{
    End();
}

void ZurenderEditScope::Begin(LcOpState *state, LcOwVistrelResourceFile::StringId id)
{
    if (!state || m_state)
        return;
    const LcUWideStringBuffer title = LcOwVistrelResourceFile::GetString(id);
    LcUStringBuffer name;
    LcUWideString::ExtractMultiString(title.GetString(), &name);
    state->BeginEdit(name.IsNull() ? "" : name.GetString());
    m_state = state;
}

void ZurenderEditScope::End()
{
    if (!m_state)
        return;
    LcOpState *state = m_state;
    // Cleared before EndEdit runs, so a call of End made meanwhile finds nothing open and cannot
    // close the edit twice.
    m_state = nullptr;
    ZurenderResourceScope scope(ZurenderResourceScope::eMODULE_INSTANCE);
    state->EndEdit();
}
