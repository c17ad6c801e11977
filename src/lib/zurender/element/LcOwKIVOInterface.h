#pragma once
// LcOwKIVOInterface: the materials-lighting module's side of the kernel's
// reader interface. Model readers reach the Vistrel element of the scene
// they build through it: the materials and texture spaces their files
// attach to nodes, the background shader, and whether the rendering kit
// reads an image file.
//
// Initialise and Terminate bracket a reader's use: the element's component
// is started when it is not, and stopped again only when this object
// started it, so a reader never stops what the module itself runs.

#include "plugin/LcOpVistrelInterface.h"

class LcOwVistrelElement;

class LcOwKIVOInterface : public LcOpVistrelInterface
{
public:
    LcOwKIVOInterface() = default;
    LcOwKIVOInterface(const LcOwKIVOInterface &) = delete;
    LcOwKIVOInterface &operator=(const LcOwKIVOInterface &) = delete;
    virtual ~LcOwKIVOInterface() = default;

    void Initialise() override;
    void Reserved() override {}
    void Terminate() override;
    bool AddAttributes(LcOpElementList *list, LcOaNode *node) override;
    bool SetBackgroundShader(LcOpElementList *list, const unsigned short *className) override;
    bool AddBackgroundArgument(LcOpElementList *list, const unsigned short *name,
                               const LcOaShaderArg &arg) override;
    bool CanReadImage(const unsigned short *fileName) override;

    // Whether this object started the element's component.
    bool StartedComponent() const { return m_started_component; }

private:
    // The list's element, made when it has none; null when it cannot be.
    static LcOwVistrelElement *Require(LcOpElementList *list);

    bool m_started_component = false;
};
