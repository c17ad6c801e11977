// ZurenderStateFacade: the module-wide record through which the module's
// panels, menus, drop zones, notification handler and session view reach
// the kit session, the review state and the property sheet. One exists per
// process; none of the three is owned by it.
#pragma once

class LcOpState;
class ZurenderSession;
class ZurenderSheet;

struct ZurenderStateFacade
{
    ZurenderSession *m_session = nullptr;
    LcOpState *m_state = nullptr;
    ZurenderSheet *m_sheet = nullptr;
};
