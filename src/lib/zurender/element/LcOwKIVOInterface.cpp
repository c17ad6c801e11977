/*
 * Lets model readers work on a scene's Vistrel element without handling it themselves. The three
 * calls that take a list get its element through Require, answer false when there is none, and
 * otherwise edit it in place. Wide strings become multi-byte text for shader names and UTF-8 for
 * image file names. Initialise and Terminate share one flag that records whether this object
 * started the component.
 */
#include "element/LcOwKIVOInterface.h"

#include "element/LcOwVistrelElement.h"

#include "lidriver.h"

#include "element/LcOpElementList.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "vistrel/LcOaShaderArg.h"

void LcOwKIVOInterface::Initialise()
{
    // A second Initialise on the same object also returns here, so the component is started once
    // and the first Terminate stops it.
    if (LcOwVistrelElement::IsInitialised())
        return;
    LcOwVistrelElement::Initialise();
    m_started_component = true;
}

void LcOwKIVOInterface::Terminate()
{
    if (!m_started_component)
        return;
    LcOwVistrelElement::Terminate();
    m_started_component = false;
}

LcOwVistrelElement *LcOwKIVOInterface::Require(LcOpElementList *list)
{
    return list ? LcOwVistrelElement::Require(*list) : nullptr;
}

bool LcOwKIVOInterface::AddAttributes(LcOpElementList *list, LcOaNode *node)
{
    LcOwVistrelElement *element = Require(list);
    if (!element)
        return false;
    element->AddTKVistrelAttributes(node);
    return true;
}

bool LcOwKIVOInterface::SetBackgroundShader(LcOpElementList *list, const unsigned short *className)
{
    LcOwVistrelElement *element = Require(list);
    if (!element)
        return false;
    LcUStringBuffer multiByte;
    LcUWideString::ExtractMultiString(className, &multiByte);
    element->EditBackgroundShader().EditShader().SetName(multiByte.GetString());
    return true;
}

bool LcOwKIVOInterface::AddBackgroundArgument(LcOpElementList *list, const unsigned short *name,
                                              const LcOaShaderArg &arg)
{
    LcOwVistrelElement *element = Require(list);
    if (!element)
        return false;
    LcUStringBuffer multiByte;
    LcUWideString::ExtractMultiString(name, &multiByte);
    auto *copy = new LcOaShaderArg(arg);
    // The argument goes in under name, whatever name arg carried; arg itself is left unchanged.
    copy->m_name = multiByte.IsNull() ? "" : multiByte.GetString();
    element->EditBackgroundShader().EditShader().AddArgUnique(copy);
    return true;
}

bool LcOwKIVOInterface::CanReadImage(const unsigned short *fileName)
{
    LcUStringBuffer name;
    LcUWideString::ExtractUTF8String(fileName, &name);
    if (name.IsNull() || !*name.GetString())
        return false;
    LtImage image = LiImageRead(name.GetString());
    if (!image)
        return false;
    // The image is loaded only to see whether the kit can read it, so it is released at once.
    LiImageDestroy(image);
    return true;
}
