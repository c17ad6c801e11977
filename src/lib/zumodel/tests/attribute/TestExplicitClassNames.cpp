// Every explicit attribute class names its class through SetClassUserName:
// the attribute holds the name with a reference of its own, answers its user
// name as the class user name, and gives the reference back when it goes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "attribute/LcOaExAnonNat64Attribute.h"
#include "attribute/LcOaExMaterial.h"
#include "attribute/LcOaExNameAttribute.h"
#include "attribute/LcOaExNat64Attribute.h"
#include "attribute/LcOaExPropertyAttribute.h"
#include "attribute/LcOaExPublishAttribute.h"
#include "attribute/LcOaExSemanticPriority.h"
#include "attribute/LcOaExTrans.h"
#include "attribute/LcOaExTransRot.h"
#include "attribute/LcOaExTransform.h"
#include "attribute/LcOaExTextAttribute.h"
#include "hyperlink/LcOaExURLAttribute.h"
#include "name/LcOaName.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideStringBuffer.h"
#include "vistrel/LcOaVistrelMaterialAttribute.h"
#include "vistrel/LcOaVistrelTextureSpaceAttribute.h"

namespace
{

// Makes an attribute with its default constructor and names it. Returning the scene base type
// gives every instance of the template the same signature, so the table below can hold them as
// plain function pointers. The result carries no reference; the caller must take one.
template <class T>
LcOaSceneBase *Named(LcOaName *name)
{
    T *attribute = new T;
    attribute->SetClassUserName(name);
    return attribute;
}

// Cuts each 16-bit unit to one char, which is exact only for ASCII text such as the name used
// here. Null gives an empty string.
std::string Narrow(const unsigned short *text)
{
    std::string out;
    for (; text && *text; ++text)
        out += char(*text);
    return out;
}

} // namespace

TEST(ExplicitClassNames, EveryExplicitClassTakesItsClassName)
{
    // A new explicit class is covered by adding one row; the checks in the loop are the same for
    // all of them.
    const struct
    {
        const char *what;
        LcOaSceneBase *(*make)(LcOaName *);
    } cases[] = {
        {"name", Named<LcOaExNameAttribute>},
        {"text", Named<LcOaExTextAttribute>},
        {"nat64", Named<LcOaExNat64Attribute>},
        {"anonymous nat64", Named<LcOaExAnonNat64Attribute>},
        {"material", Named<LcOaExMaterial>},
        {"vistrel material", Named<LcOaVistrelMaterialAttribute>},
        {"vistrel texture space", Named<LcOaVistrelTextureSpaceAttribute>},
        {"property", Named<LcOaExPropertyAttribute>},
        {"publish", Named<LcOaExPublishAttribute>},
        {"semantic priority", Named<LcOaExSemanticPriority>},
        {"translation", Named<LcOaExTrans>},
        {"translation and rotation", Named<LcOaExTransRot>},
        {"transform", Named<LcOaExTransform>},
        {"hyperlink", Named<LcOaExURLAttribute>},
    };
    static constexpr LcUWideLiteral kUserName(u"Pump part");
    LcOaName *name = new LcOaName(kUserName, "TkPumpPart");
    // This reference keeps the name alive over the whole loop. Without it the first attribute's
    // release would take the count to zero and later rows would use a destroyed name.
    name->Ref();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        LcOaSceneBase *attribute = c.make(name);
        attribute->Ref();
        EXPECT_EQ(attribute->GetClassNameEx(), name);
        // One reference is the test's and one the attribute's.
        EXPECT_EQ(name->GetCount(), 2);
        EXPECT_STREQ(attribute->GetClassNameA(), "TkPumpPart");
        LcUWideStringBuffer user;
        attribute->GetClassUserName(&user);
        EXPECT_EQ(Narrow(user.GetString()), "Pump part");
        // Naming it again by the same name takes no second reference.
        attribute->SetClassNameEx(name);
        EXPECT_EQ(name->GetCount(), 2);
        attribute->Unref();
        // The attribute's last reference is gone, and its destruction must have given back exactly
        // one reference to the name.
        EXPECT_EQ(name->GetCount(), 1);
    }
    name->Unref();
}
