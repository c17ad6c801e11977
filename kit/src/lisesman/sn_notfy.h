// Session notifications: the message handlers, the dispatch through which
// the session manager tells or asks the application something, the
// console handler, and progress levels kept per thread kind. Internal to
// the kit.
#pragma once

#include <string>

#include "lisesman.h"

#include <cstdio>
#include <initializer_list>

// A message handler: (session entity, kind, message number, text, response
// or none, arguments, argument count) → answer.
typedef int (*RlMessageHandler)(void *session, LtNat32 kind, LtNat32 number, const char *text,
                                LtData *response, const LtData *arguments, LtNat32 count);

// A session's message record: its handler and its text buffer.
struct RlSessionMessageRecord
{
    LtFunc handler;
    char *text;
    char *second;
};

LtStatus RlSessionNotifyInitialise();
LtStatus RlSessionNotifyPurge();
LtStatus RlSessionNotifyTerminate();
// Puts the session manager's progress translation into the kit's progress
// slot, once.
LtStatus RlSessionNotifyHookProgress();
LtStatus RlSessionSetMessageHandler(RlSessionMessageRecord *record, LtFunc handler);
LtFunc RlSessionGetMessageHandler(RlSessionMessageRecord *record);
LtStatus RlSessionMessageRecordInit(RlSessionMessageRecord *record);
LtStatus RlSessionMessageRecordFree(RlSessionMessageRecord *record);
int RlSessionNotifyDispatch(void *session, LtNat32 kind, LtNat32 number, LtData *response,
                            const LtData *arguments, LtNat32 count);
// Tells the application through the dispatch, with no session and no
// response.
int RlSessionNotify(LtNat32 kind, LtNat32 number, std::initializer_list<LtData> arguments);

// The conversion letters of a printf format with their length modifiers,
// each followed by a comma ("s,d," for "%s at %d"): two texts with the
// same answer take the same arguments.
std::string RlFormatConversions(const char *format);

int RlConsoleMessageHandler(void *session, LtNat32 kind, LtNat32 number, const char *text, LtData *response,
                            const LtData *arguments, LtNat32 count);
LtStatus RlDebugPrintDataValue(void *context, const LtData *value);

// Progress levels: 0, 64 when the application asked to interrupt, or a
// failure status.
LtStatus RlProgressBegin(LtEntity session, LtNat32 identifier, LtNat32 flags, LtNat32 message,
                         const LtData *arguments, LtNat32 count);
LtStatus RlProgressSetFraction(LtEntity session, LtNat32 identifier, double value, LtNat32 message,
                               const LtData *arguments, LtNat32 count);
LtStatus RlProgressSetCount(LtEntity session, LtNat32 identifier, LtNat32 value, LtNat32 message,
                            const LtData *arguments, LtNat32 count);
LtStatus RlProgressTick(LtEntity session, LtNat32 identifier, LtNat32 message, const LtData *arguments,
                        LtNat32 count);
LtStatus RlProgressEnd(LtEntity session, LtNat32 identifier);
LtStatus RlProgressSetWeight(double weight);
// The session manager's interrupt flag (1 asks running renders to stop at
// their next interrupt check). Set reaches the flag that progress scopes
// clear; Get answers 1 while that flag is set or the render queue holds a
// request to stop (Hold(true) before it waits for the running render,
// Hold(false) after), which progress scopes leave alone.
void RlSessionInterruptSet(LtNat32 value);
LtNat32 RlSessionInterruptGet();
void RlSessionInterruptHold(bool hold);
LtStatus RlProgressBeginRead(const char *text, FILE *file, int variant, long count);
LtStatus RlProgressStepRead(FILE *file, long step);
LtStatus RlProgressEndRead();
LtStatus RlKitProgressCallback(LtNat32 code, const LtData *value);
