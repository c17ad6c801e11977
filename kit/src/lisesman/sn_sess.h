// Sessions: the session entity (class 12) and its private record, the list
// of all sessions and the current one, the kit controls and callbacks a
// session overrides while it is current, its variables and actions; and
// the entity tree's access check and change marking. Internal to the kit.
#pragma once

#include "lisesman.h"
#include "sn_notfy.h"
#include "sn_radio.h"
#include "sn_rcntx.h"

#include <cstdio>
#include <map>
#include <string>
#include <mutex>
#include <vector>

constexpr LtNat32 kRlSessionClass = 12;

// Session flags.
constexpr LtNat32 kRlSessionBoundsValid = 0x1;
constexpr LtNat32 kRlSessionNoLibrary = 0x2;
constexpr LtNat32 kRlSessionUntitled = 0x4;
constexpr LtNat32 kRlSessionModelOwned = 0x10000000;
constexpr LtNat32 kRlSessionBuilding = 0x20000000;

struct RlSessionRecord
{
    LtEntity entity = nullptr;
    LtEntity spare = nullptr;
    char *fileName = nullptr;
    double bounds[6] = {};
    LtFunc createDevice = nullptr;
    LtFunc destroyDevice = nullptr;
    // The session's kit view and its private copy of the default view,
    // each owned.
    void *view = nullptr;
    void *defaultView = nullptr;
    // The directory "Current" of default containers, the library, the
    // pre-defined archives and the current scene.
    LtEntity current = nullptr;
    LtEntity library = nullptr;
    LtEntity predefined = nullptr;
    LtEntity scene = nullptr;
    // The current session view, which the session views set; none while
    // there is none.
    LtEntity currentView = nullptr;
    // Kit control code to the session's value; callback slot to the
    // session's function (the none marker for "no callback").
    std::map<LtNat32, LtData> controls;
    std::map<LtNat32, LtFunc> callbacks;
    // Entity tables keyed by class number: default containers the session
    // made or was given, those read with it, the current entity of each
    // class, and the library container of each class. The tables do not
    // own their entities.
    std::map<LtNat32, LtEntity> madeDefaults;
    std::map<LtNat32, LtEntity> storedDefaults;
    std::map<LtNat32, LtEntity> currentEntities;
    std::map<LtNat32, LtEntity> libraryDefaults;
    double up[3] = {0, 0, 1};
    double front[3] = {1, 0, 0};
    // The session's radiosity solution and display mode.
    RlRadiosityState radiosity{};
    // What renderers and entity classes read while one of the session's
    // views is updated.
    RlRenderContext renderContext{};
    // The model and the extra primitive lists with their ids.
    void *modelPrimitives = nullptr;
    void *extraPrimitives = nullptr;
    LtNat32 modelPrimitivesId = 0;
    LtNat32 extraPrimitivesId = 0;
    // Whether the model list's references are the session's to free (it
    // made them); its primitives are when flag 0x10000000 is set.
    bool modelReferencesOwned = false;
    // The session's selection: a list of references (the session's) to
    // primitives it does not own, and the geometry change stamp of its
    // last change.
    void *selection = nullptr;
    LtNat32 selectionStamp = 0;
    RlSessionMessageRecord message{};
    LtNat32 flags = 0;
    // Reals by which shader arguments marked for scaling are multiplied
    // when set and divided when read (the application's units).
    double unitFactor = 1.0;
    double alternateUnitFactor = 1.0;
    // Folders of the sessions' search list that were added for this
    // session alone (the folder of the file it was restored from); they
    // leave the list when the session goes.
    std::vector<std::string> ownSearchPaths;
};

// The arguments of a session action, in the order the action lists them.
typedef LtStatus (*RlClassActionFunc)(LtEntity entity, void *data, LtNat32 action, LtData *arguments);
typedef LtStatus (*RlClassSetVariableFunc)(LtEntity entity, void *data, LtNat32 code, const LtData *value);

LtStatus RlSessionsInitialise();
LtStatus RlSessionsPurge();
LtStatus RlSessionsTerminate();

// The record of a session entity; for none, the current session's.
RlSessionRecord *RlSessionRecordOf(LtEntity entity);
LtEntity RlSessionCurrentEntity();
// Makes a session current (none: no session), swapping the kit controls
// and callbacks sessions override; the OR of the failures met on the way.
LtStatus RlSessionSetCurrent(LtEntity entity);
// A new session's "Current": the directory of its default containers.
LtEntity RlSessionCurrentDirectoryCreate();
LtEntity RlSessionCreate(const char *sessionName, const char *fileName);
LtStatus RlSessionAction(LtEntity session, LtNat32 action, LtData *arguments);
LtStatus RlSessionGetVariable(LtEntity session, LtNat32 code, LtData *out);
LtStatus RlSessionSetVariable(LtEntity session, LtNat32 code, const LtData *value);
// The default container of class n: the stored one, else the made one,
// else (when asked to make it) a new directory for the class inside
// "Current"; none when it cannot be had.
LtEntity RlSessionGetDefaultEntity(RlSessionRecord *record, LtNat32 n, bool make);
// The primitives (entity variable 0x4E) of the children of class n of the
// session's default container of class n, hidden and inactive children
// left out, as a new reference list; none when there is no container or
// no such primitive.
struct LtReference *RlSessionViewGetPrimitives(RlSessionRecord *record, LtNat32 n);
// The sessions alive, in the order they were made (a copy: followers may
// destroy sessions while they walk it).
std::vector<LtEntity> RlSessionsList();
// Held while the list of sessions changes or is walked, and while a walk
// reads or changes what the sessions keep of entities (their current
// entities, scenes and defaults): threads that each work in a session of
// their own create, destroy and follow sessions at once. Taken again on
// the same thread by what a walk calls.
std::recursive_mutex &RlSessionsLock();
// A destroyed entity leaves every session's tables: current entities (the
// application hears 205), default and library containers, the scene.
void RlSessionsForgetEntity(LtEntity entity);
// A child taken out of (105) or put into (106) a container: the session
// whose current scene the container is makes the child the current entity
// of its class, or forgets it.
void RlSessionsFollowChildEvent(LtNat32 event, LtEntity child, LtEntity container);
// Makes a scene current (none: no scene): each class the scene holds a
// child of gets that child as its current entity, and the other classes a
// scene holds lose theirs.
LtStatus RlSessionSetCurrentScene(RlSessionRecord *record, LtEntity scene);

// Device callbacks of session views: the session's own, else the session
// manager's default; none (create) or 0x20000012 (destroy) without either.
typedef void *(*RlCreateDeviceFunc)(LtEntity session, void *a, void *b, void *c, void *d);
typedef LtStatus (*RlDestroyDeviceFunc)(LtEntity session, void *a, void *b, void *c);
void *RlSessionViewCallCreateDevice(RlSessionRecord *record, void *a, void *b, void *c, void *d);
LtStatus RlSessionViewCallDestroyDevice(RlSessionRecord *record, void *a, void *b, void *c);
// The current scale (kit control 0x20004 as the current session sets it).
double RlSessionScale();
// The factor of the current units (kit control 0x20040).
double RlSessionUnitsFactor();
// The right vector: up x front of the current axes.
const double *RlSessionRight();

// For the session storage: a record without entity (a file name when
// given), its release (the parts it names are not destroyed), a stored
// control value applied to it as action 0xC08003 does, and entry of a read
// session into the list of all sessions.
RlSessionRecord *RlSessionRecordNew(const char *fileName);
void RlSessionRecordRelease(RlSessionRecord *record);
LtStatus RlSessionRecordApplyControl(RlSessionRecord *record, LtNat32 code, const LtData *value);
LtStatus RlSessionsEnter(LtEntity entity);
// The record of the session whose "SessionEntity" element is being read,
// for the elements read inside it; none for another element.
struct LcElementFrame;
RlSessionRecord *RlSessionRecordOfElement(LcElementFrame *element);
// The session class's stored forms: its object-stream callbacks, and the
// archive elements "SessionEntity" and "ControlVariable" (registered once
// the archive is there; 0 when they are already).
LtStatus RlSessionStorageInstall(struct _LtEntityClass *sessionClass);
LtStatus RlSessionTagsRegister();

// Writes a session entity into an open file: the entity writer of stored
// trees, installed by the tree storage; without one saving fails with
// 0x20000012.
typedef LtStatus (*RlSessionWriterFunc)(LtEntity entity, FILE *file);
void RlSessionSetWriter(RlSessionWriterFunc writer);

// The access check: the subset of the rights asked (1 read, 2 write, 4
// execute, 8 delete, 0x10 owner) that the current user holds.
LtNat32 RlEntityCheckAccess(LtEntity entity, LtNat32 rights, LtNat32 flags);
LtStatus RlEntityMarkChanged(LtEntity entity);
struct RlEntityWatch
{
    LtEntity entity;
    LtNat32 lastStamp;
};
int RlEntityCheckChanged(RlEntityWatch *watch, int *result);
// The current user word: user id in the low 22 bits, group in the high 10.
void RlSessionSetCurrentUser(LtNat32 word);
LtNat32 RlSessionCurrentUser();
// The message record of a session, for the notification dispatch.
LI_EXPORT void *RlSessionMessageRecordOf(LtEntity session);

// Services of the entity classes, there when those are linked in: the
// directory class's creation (mask 5: every class), the mask of one class
// and the name that refers to a message of the catalogue.
struct _LtEntityMask;
LI_EXPORT LtEntity RlDirectoryEntityCreate(const char *name, _LtEntityMask *mask);
