#pragma once
// LcOwModuleElement: the record that the module's elements holding one
// shader entity (foreground, render style) share: the shader-entity record
// with action 0 (the same record in every kind of document), read with the
// file resolver told which document is being read.

class LcOpElementReadContext;
class LcOpElementWriteContext;
class LcOwShaderEntity;

class LcOwModuleElement
{
public:
    static void WriteShaderEntity(LcOpElementWriteContext *context, const LcOwShaderEntity &entity);
    static void ReadShaderEntity(LcOpElementReadContext *context, LcOwShaderEntity *entity);

private:
    LcOwModuleElement() = delete;
};
