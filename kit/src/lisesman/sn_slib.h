// A session's library and pre-defined archives, its library containers and
// default containers written by the application, and the session layer's
// follow-up of the tree's notifications.
//
// The library is a copy of the session manager's template of pre-defined
// archives; archives the application adds to the session's "Pre-defined
// archives" directory are merged into it (their entities as references),
// and taken out again when the archive leaves. The library container of a
// class is the directory of the library that holds that class. Internal to
// the kit.
#pragma once

#include "lisesman.h"

struct RlSessionRecord;

// The first entity below the start named for class n: by the catalogue's
// message for the class, else as the class, else by the fixed names of the
// material and light-studio directories; none when there is none.
LtEntity RlSessionFindLibraryEntity(LtEntity start, LtNat32 n);
// Variable 0xC00C00 + n: the library container of class n, looked up in the
// library and entered in the session's library defaults on first use.
LtEntity RlSessionLibraryDefault(RlSessionRecord *record, LtNat32 n);
// Action 0xC08009: adds an archive to the session's pre-defined archives or
// removes it (destroying it as user 0).
LtStatus RlSessionPredefinedArchive(RlSessionRecord *record, bool add, LtEntity archive);
// Action 0xC0800A: the library container of class n inside the session's
// archives container, made (hidden, with a reference into the library) when
// missing; 2 when none can be had.
LtStatus RlSessionLibraryContainer(RlSessionRecord *record, LtNat32 n, LtEntity *out);
// Writing variable 0xC08400 + n: the entity becomes the made default of
// class n. Without a made default, the children of the stored one move
// into it (the application is asked first when there are any) and the
// stored one goes.
LtStatus RlSessionSetDefaultContainer(RlSessionRecord *record, LtNat32 n, LtEntity entity);
// Gives a new session its library, a copy of the template, unless it is
// building or takes no library or has its own; nothing without a template.
void RlSessionGiveLibrary(RlSessionRecord *record);

// The session manager's template of pre-defined archives, which it owns:
// setting one destroys the one before; none without one.
void RlSessionSetLibraryTemplate(LtEntity entity);
LtEntity RlSessionLibraryTemplate();
// Destroys the template (at the sessions' terminate step).
void RlSessionLibraryTerminate();

// The session layer's follow-up of a notification (the notification
// dispatch calls it for every one): 102 an entity destroyed, 105 and 106 a
// child taken out of or put into a container, 115 and 122 a child of a
// scene (as a session holds it) changed, 132 the tree changed. Events whose
// arguments name the entities only as texts are left alone: the tree hands
// the entities over itself. 132 answers 0x8000000 once a session's library
// followed.
LI_EXPORT LtStatus RlSessionFollowNotification(LtNat32 number, const LtData *arguments, LtNat32 count);
