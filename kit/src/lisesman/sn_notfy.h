// Session notifications: the message handlers and the dispatch through
// which the session manager tells or asks the application something.
// Internal to the kit.
#pragma once

#include "lisystem.h"

// A message handler: (session entity, kind, message number, text, response
// or none, arguments, argument count) → answer.
typedef int (*RlMessageHandler)(void *session, LtNat32 kind, LtNat32 number, const char *text,
                                LtData *response, const LtData *arguments, LtNat32 count);

LtStatus RlSessionNotifyInitialise();
LtStatus RlSessionNotifyPurge();
LtStatus RlSessionNotifyTerminate();
// Puts the session manager's progress translation into the kit's progress
// slot, once.
LtStatus RlSessionNotifyHookProgress();
LtStatus RlSessionSetMessageHandler(void *record, LtFunc handler);
LtFunc RlSessionGetMessageHandler(void *record);
int RlSessionNotifyDispatch(void *session, LtNat32 kind, LtNat32 number, LtData *response,
                            const LtData *arguments, LtNat32 count);
