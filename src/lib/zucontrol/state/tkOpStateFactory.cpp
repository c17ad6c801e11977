// The object factory: one case per automation type it makes. Each case makes
// one new kernel object and hands it to a new wrapper of its class that owns
// it under the state's permanent lock, so the object survives a new
// document. Types without a case answer 505.
#include "state/tkOpState.h"

#include <new>

#include "attribute/tkOaProperty.h"
#include "attribute/tkOaPublishAttribute.h"
#include "attribute/tkURL.h"
#include "find/tkOpFindCondition.h"
#include "find/tkOpFindSpec.h"
#include "find/tkOpSelection.h"
#include "find/tkOpUserFindSpec.h"
#include "interference/tkOcdCollidorTest.h"
#include "scene/tkOaPath.h"
#include "light/tkOaClipPlane.h"
#include "light/tkOaLights.h"
#include "plugindb/LcOpDB.h"
#include "smarttag/tkSmartTagsOpts.h"
#include "usertree/tkOpUserSelectionTree.h"
#include "values/tkLBox3f.h"
#include "values/tkLRotation3f.h"
#include "values/tkLTransform3f.h"
#include "values/tkLVec3f.h"
#include "view/tkOpAnonView.h"
#include "view/tkOpComment.h"
#include "view/tkOpGroupView.h"
#include "view/tkOpSelectionSet.h"
#include "view/tkOpView.h"

IUnknown *tkOpState::MakeObject(std::int32_t type)
{
    // Value objects start at zero (an empty box, the identity transform).
    switch (type) {
    case 1: // eObjectType_tkLBox3f
        return Standalone<tkLBox3f>(new (std::nothrow) LcLBox3f());
    case 2: // eObjectType_tkLPos3f
        return Standalone<tkLPos3f>(new (std::nothrow) LcLPos3f());
    case 3: // eObjectType_tkLVec3f
        return Standalone<tkLVec3f>(new (std::nothrow) LcLVec3f());
    case 12: // eObjectType_tkLRotation3f
        return Standalone<tkLRotation3f>(new (std::nothrow) LcLRotation3f());
    case 13: // eObjectType_tkOaClipPlane: disabled, normal (0, 1, 0)
        return Standalone<tkOaClipPlane>(new (std::nothrow) LcOaClipPlane());
    case 14: // eObjectType_tkLUnitVec3f
        return Standalone<tkLUnitVec3f>(new (std::nothrow) LcLUnitVec3f());
    case 15: // eObjectType_tkLPlane3f
        return Standalone<tkLPlane3f>(new (std::nothrow) LcLPlane3f());
    // Lights come from the scene model's allocator, which answers null
    // when it has no room.
    case 20: // eObjectType_tkOaProperty: an empty name of its own, no value
        return Standalone<tkOaProperty>(tkOaProperty::NewProperty());
    case 36: // eObjectType_tkURL: no name, URL, category or points
        return Standalone<tkURL>(new (std::nothrow) LcOaURLDef());
    case 37: // eObjectType_tkURLOverride: no hyperlinks
        return Standalone<tkURLOverride>(new (std::nothrow) LcOaURLDefVector());
    case 39: // eObjectType_tkOaPropertyVec: empty
        return Standalone<tkOaPropertyVec>(new (std::nothrow) LcOaPropertyVector());
    case 40: // eObjectType_tkOaPublishAttribute: flags new, texts empty, dates 0
        return Standalone<tkOaPublishAttribute>(tkOaPublishAttribute::NewStandalone());
    case 21: // eObjectType_tkOaSpotLight
        return Standalone<tkOaSpotLight>(new LcOaSpotLight());
    case 22: // eObjectType_tkOaPointLight
        return Standalone<tkOaPointLight>(new LcOaPointLight());
    case 23: // eObjectType_tkOaDistantLight
        return Standalone<tkOaDistantLight>(new LcOaDistantLight());
    case 24: // eObjectType_tkLTransform3f
        return Standalone<tkLTransform3f>(new (std::nothrow) LcLTransform3f());
    case 4: // eObjectType_tkNvViewPoint: no part present
        return Standalone<tkNvViewPoint>(new (std::nothrow) LcNvViewPoint());
    case 5: // eObjectType_tkNvCamera
        return Standalone<tkNvCamera>(new (std::nothrow) LcNvCamera());
    case 7: // eObjectType_tkOpAnonView
        return Standalone<tkOpAnonView>(tkOpAnonView::NewView());
    case 6: // eObjectType_tkOpAnimView: not looped, no key frames
        return Standalone<tkOpAnimView>(new LcOpAnimView());
    case 8: // eObjectType_tkOpComment: takes the review's next comment id
        return Standalone<tkOpComment>(tkOpComment::NewComment(GetState()));
    case 9: // eObjectType_tkOpCutView: a delay of one second
        return Standalone<tkOpCutView>(new LcOpCutView());
    case 10: // eObjectType_tkOpFolderView
        return Standalone<tkOpFolderView>(new LcOpFolderView());
    case 11: // eObjectType_tkOpView
        return Standalone<tkOpView>(new LcOpView());
    case 16: // eObjectType_tkOpSelectionSet: empty, dated now
        return tkOpSelectionSet::Make(tkOpSelectionSet::NewSet(), GetLockRef().PermanentLockRef(), true)
            .Detach();
    case 17:                                             // eObjectType_tkOaPath: an empty path
        return Standalone<tkOaPath>(new LcOaTempPath()); // null when memory runs out
    case 18: {                                           // eObjectType_tkOpSelection
        // Made as every selection wrapper is, noting the scene its links
        // will belong to, so that links it takes in this scene are kept.
        LcOpSelection *selection = new (std::nothrow) LcOpSelection();
        IDispatch *made = nullptr;
        if (!selection || !tkOpSelection::Make(selection, GetLockRef().PermanentLockRef(), true, &made)) {
            delete selection;
            return nullptr;
        }
        return made;
    }
    case 31: // eObjectType_tkOpFind: bound to no specification yet
        return Standalone<tkOpFind>(new (std::nothrow) LcOpFind(GetState()));
    case 32: // eObjectType_tkOpFindCondition
        return Standalone<tkOpFindCondition>(new (std::nothrow) LcOpFindCondition());
    case 33: // eObjectType_tkOpFindSpec
        return Standalone<tkOpFindSpec>(new (std::nothrow) LcOpFindSpec());
    // User trees are the desktop's: a host that started the control (the
    // plug-in database in control mode) gets none from the factory.
    case 34: // eObjectType_tkOpUserSelectionTreeSpec: no title, no levels
        if (LcOpDB::GetActiveXMode())
            throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
        return Standalone<tkOpUserSelectionTreeSpec>(new (std::nothrow) LcOpUserSelectionTreeSpec());
    case 35: // eObjectType_tkOpUserFindSpec: named by value, grouped by name
        if (LcOpDB::GetActiveXMode())
            throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
        return Standalone<tkOpUserFindSpec>(new (std::nothrow) LcOpUserFindSpec());
    // Interference tests are the desktop's too; outside the control the
    // interference modules are opened on first use (511 when missing).
    case 19: // eObjectType_tkOcdCollidorTest: a default test
        if (LcOpDB::GetActiveXMode())
            throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
        return tkOcdCollidorTest::NewStandalone(GetLockRef().PermanentLockRef());
    case 38: // eObjectType_tkSmartTagsOpts: no conditions
        return Standalone<tkSmartTagsOpts>(new (std::nothrow) LcOpFindConditionVector());
    default:
        // Reserved (0), the attribute and material types (25–30), values
        // outside the enumeration and types this module does not make.
        throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
    }
}
