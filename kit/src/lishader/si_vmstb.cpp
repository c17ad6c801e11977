// The shading API as byte code calls it: one row a function, registered with
// the interpreter (module 154) by name when the shading module starts, in the
// kit's stub convention (ss_vmstb.h).
//
// Byte code never holds a host address. Kit objects reach it as handle keys
// of the running program. An object the program made (a create or copy) is
// its own: the key can destroy it, and the program's end destroys what it
// left. An object a getter answers is lent: its key reaches every function
// but the destroys, and destroying any object of the program's own forgets
// every lent key, since the destroyed object may hold what they name. A
// destroy forgets the key it is given. Vectors, points, normals and
// colours are three doubles, the pipeline's saved state nine, s-t ranges four,
// and every out-parameter is a span of the program's arena of the size the
// function writes. Each parameter's kind comes from the function's C
// prototype; the result's form (a word, a double or none) is the one byte
// code is compiled against, so a function whose status the call site does
// not take pushes nothing.
//
// Rows without a stub are registered and answer 0x20000012, so a module
// naming them still loads, and they are outside the kit's allow-list
// (ss_vmstb.cpp). Left out, by group:
// - functions taking or answering host addresses: untyped data blocks and
//   primitive or polygon records (void *), vertex data, typed-data values
//   that may carry a host pointer (LtData), arrays of host pointers (point
//   and vertex lists handed out as double **), out-parameters answering an
//   object by address (T **), shadow faces and texture-space sample records;
// - functions taking host functions: height functions of the normal
//   calculations, shadeable notifications, the module entry;
// - buffers whose size the prototype does not give: image arrays, shader and
//   string lists, the fall-off parameter blocks;
// - the anti-aliasing event handlers (thread, sample, ray, light, shadow,
//   filtering, vertex-shading and reset events), which the kit's event
//   dispatch calls with the thread's shading record and the event's host
//   data; the footprint queries, which answer arrays the kit keeps by
//   address (double **); the secondary-ray updates, which hand the
//   renderer's ray record to the sampler; the view reset, answering an
//   address;
// - names the kit does not define (the transparent point-to-point hard
//   shadow);
// - calls that hand an object's ownership between the program and the kit
//   or another object: joining and splitting reference rings (the Append
//   and Remove calls), installing or fetching the kit's light, light-group
//   and plug-in light lists and a material's plug-in lights, setting the
//   active anti-aliasing context, adding and removing model-state classes
//   and objects and destroying their instances, and material reference
//   counting: a key would outlive the object the kit frees, or the kit
//   would use an object the program destroyed;
// - calls that leave the kit holding an object it does not count (the
//   background, foreground and environment map, a primitive's material and
//   texture space, a material's texture space): the program could destroy
//   the object, or the object that owns it, while the kit still uses it. A
//   material counts its shaders, so setting one is kept.
// A reference list is destroyed without its members, whatever the call
// asks: they are objects of their own keys.
// The samplers' argument setters take a typed value only of a type that
// carries no host pointer.
// The fifty shader-context accessors take their record as two keys (the
// prototype and the shade context), never the host record itself, whose
// prototype holds host functions.
// The calls that light a point take the primitive and polygon words as none
// only (the point is lit away from any primitive, as an unfiltered light
// query), and the samples a light answers come back as a lent key; the
// shadow tests take their context and skipped primitive as none.

#include "../livm/livm.h"
#include "lishaddb.h"
#include "lishader.h"
#include "sh_event.h"
#include "sh_falof.h"
#include "sh_image.h"
#include "sh_light.h"
#include "sh_pipe.h"
#include "sh_plgin.h"
#include "sh_rayrq.h"
#include "sh_rclas.h"
#include "sh_span.h"
#include "sh_state.h"
#include "sh_tone.h"
#include "si_aautl.h"
#include "si_bump.h"
#include "si_contx.h"
#include "si_env.h"
#include "si_filtr.h"
#include "si_fres.h"
#include "si_light.h"
#include "si_meta.h"
#include "si_noise.h"
#include "si_pattn.h"
#include "si_pixpl.h"
#include "si_ray.h"
#include "si_rint.h"
#include "si_shadw.h"
#include "si_slist.h"
#include "si_splin.h"
#include "si_stab.h"
#include "si_tex.h"
#include "si_texbd.h"
#include "si_txs2d.h"
#include "si_utils.h"
#include "si_vmstb.h"
#include "ss_vmstb.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <iterator>
#include <type_traits>
#include <vector>

// Environment sampling is declared in its own source file.
LI_EXPORT void LiAAEnvironmentSample(double *colour, RlEnvironmentMap *map, double scale);
// kBindings takes the addresses of these samplers, so their prototypes have to stand before the
// table. They answer nothing in C, which is why their rows use RNone and their names are listed in
// kAnswersNothing.
LI_EXPORT void LiAASampleGlobalEnvironment(double *colour, double scale);
// The row's parameter kinds have to follow this order: the colour written, the map's key, two
// spans of three doubles that are read, then the footprint as a double.
LI_EXPORT void LiEnvironmentSample(double *colour, RlEnvironmentMap *map, const double *position,
                                   const double *direction, double footprint);
// This one takes no map, so its row holds no key parameter and a program can call it without
// holding an environment object.
LI_EXPORT void LiSampleGlobalEnvironment(double *colour, const double *direction, double footprint);

namespace
{

using namespace rlvm;

// A kit object by key, named by its handle type.
template <typename Handle>
using KP = K<std::remove_pointer_t<Handle>>;
// An object the program owns, which the function destroys: a key the kit
// lent is refused, and every lent key is forgotten, since the destroyed
// object may hold what they name. The key itself is forgotten after the
// call.
template <typename Handle>
struct KD
{
    using T = std::remove_pointer_t<Handle>;
    using type = T *;
    // Reading this argument changes state: the program's lent keys are dropped while the arguments
    // are being read, before the destroy function runs. In kBindings a KD parameter comes first
    // and is followed by a plain word at most. A row that paired it with a second key parameter
    // would have to allow for a lent key that is already forgotten when its turn comes.
    static bool Get(const RlVmCall &call, const LtData *a, size_t i, type &out)
    {
        // The word is taken as a key without a look at the argument's type tag; the two tests on
        // the handle table decide whether it means anything.
        const LtNat32 key = a[i].value.n32;
        // Both tests stand before any change, so a refused call leaves the lent keys as they were.
        // Find alone would not do, because it also answers keys that are merely lent, as the stubs
        // that only read an object need it to. Owned makes the difference between using an object
        // and destroying it.
        if (!call.handles || !call.handles->Owned(key, RlVmHandles::Kind<T>()))
            return false;
        // The key has just been confirmed as an owned one of kind T, which is what makes the cast
        // from the table's untyped pointer valid.
        out = static_cast<T *>(call.handles->Find(key, RlVmHandles::Kind<T>()));
        // The order matters for destroy functions that answer an object, such as the
        // LiLightMediumDestroy row with its RLent result. Lent keys go first, the function runs,
        // and the key made for its answer is added afterwards and so survives. Forgetting them
        // after the call would take that new key away as well.
        call.handles->ForgetLent();
        return true;
    }
};

// An object the kit keeps and lends the program: its key is kept without
// a destroy function, so it is never destroyed through it.
template <typename Handle>
struct RLent
{
    using T = std::remove_pointer_t<Handle>;
    // Put uses call.handles without a null test, so this kind has to declare that it cannot work
    // for a call that has no handle table.
    static constexpr bool needsHandles = true;
    // The key is answered twice, in r for the byte code and as the return value, so what comes
    // back here is a key and not an error code: a lent object with key 5 returns 5.
    static LtStatus Put(const RlVmCall &call, LtData *r, T *object)
    {
        // Type 0 with n32 filled in is how a word result is written, the same form AccessorStub
        // gives its status.
        r->type = 0;
        // The null third argument stands where KeyOut passes its destroy function. It marks the
        // key as lent: the object can be named through it, but KD refuses it and the program's end
        // has nothing to call for it.
        r->value.n32 = call.handles->Add(object, RlVmHandles::Kind<T>(), nullptr);
        return r->value.n32;
    }
};

} // namespace

// A partial specialisation has to be declared in a namespace that encloses the primary template,
// and the unnamed namespace does not enclose rlvm. That is why the unnamed namespace is closed
// before this and opened again after it. KD stays visible here because an unnamed namespace's
// members can be used in the scope around it. The trait marks KD as the kind whose key is to be
// dropped, which KD::Get leaves to be done after the call.
template <typename Handle>
struct rlvm::IsDrop<KD<Handle>> : std::true_type
{};

namespace
{

// A spline's knots: Per doubles a knot, the knot count being parameter 2.
template <size_t Per>
struct Knots
{
    using type = const double *;
    // The size of this span depends on another argument, so Get reads a[2] as well as its own
    // a[i]. With 5 knots, LiSplineColour and LiSplinePoint (Per = 3) need 15 readable doubles and
    // LiSplineFloat (Per = 1) needs 5. The rule holds only for functions whose third parameter is
    // the knot count; a function with another order would have its span measured by the wrong
    // argument.
    static bool Get(const RlVmCall &call, const LtData *a, size_t i, type &out)
    {
        // Span fills in a pointer to plain double while the spline functions take const double, so
        // a local receives it and out is set only once the whole span has been accepted.
        double *at = nullptr;
        // The product is formed in 64 bits. A count of 0x60000000 with Per = 3 gives 0x120000000,
        // which 32 bits would cut to 0x20000000, and a span far shorter than the function reads
        // could then pass. A count of -1 arrives as the word 4294967295 and asks for 12884901885
        // doubles, so a negative count does not turn into a small span.
        if (!Span<double>(call, Word(a[i]), uint64_t{Word(a[2])} * Per, at))
            return false;
        out = at;
        return true;
    }
};

// A span the function may be given as none (0).
template <typename T, size_t N = 1>
using Optional = P<T, N, true>;

// A host record byte code cannot name (the primitive or polygon a point
// lies on, a shadow test's context, the record of a parameter the function
// does not read): only none (0) is taken.
template <typename T = void>
struct None
{
    using type = T *;
    // The call record is left unnamed because nothing is looked up: no key, no span. A program
    // that passes 64 for a primitive is turned down on the number alone, and 0 gives the function
    // a null pointer.
    static bool Get(const RlVmCall &, const LtData *a, size_t i, type &out)
    {
        // out is cleared before the test, so even a refused argument leaves a null pointer behind
        // and the program's number never becomes a host address.
        out = nullptr;
        // The comparison is on the n32 word, the same part of the argument the key kinds read.
        return a[i].value.n32 == 0;
    }
};

// An out-parameter answering a kit object by address: after the call the
// object lands in the arena word the program gives as a key (0 for none).
// Without Free the object is the kit's and the key is lent, and the program
// may give none; with it the call made the object for the program, the key
// owns it (Free destroys what the program leaves) and the word must be
// given, or the object would have no owner.
template <typename Handle, auto Free = nullptr>
struct KeyOut
{
    using T = std::remove_pointer_t<Handle>;
    // A template parameter declared auto takes the type of what it is given, so leaving Free at
    // its nullptr default makes decltype(Free) std::nullptr_t. Naming a destroy function gives a
    // function pointer type instead. The one constant then decides both whether the key is lent
    // and whether the program may leave the word out.
    static constexpr bool kLent = std::is_same_v<decltype(Free), std::nullptr_t>;
    // What the wrapper function receives in place of a T **. The kit's own function would write a
    // host address through such a parameter, so it cannot be linked directly. A wrapper such as
    // LightContextCreateOwned or LightIlluminatePointLending lets it write to a local variable and
    // then hands the object to Put.
    struct Slot
    {
        // The program's word inside its arena. It can be null only for a lent key, where the
        // program passed 0 to say it does not want the object; Put tests for that in its lent
        // branch only.
        LtNat32 *at = nullptr;
        // The handle table of the running program, kept because Put is called from the wrapper,
        // which does not see the call record.
        RlVmHandles *handles = nullptr;
        // Put belongs after the kit function has returned, and it should also be called when that
        // function made nothing. A null object writes 0, while a wrapper that skipped Put would
        // leave the program's old word in place, and that could be read as a key. It is const
        // because it changes only what its two pointers name.
        void Put(T *object) const
        {
            // The branch has to be chosen at compile time: with Free at its default nullptr, the
            // call to Free in the other branch could not be compiled.
            if constexpr (kLent) {
                // Without a word to write to, no key is made either, so the handle table gains no
                // entry the program could not name.
                if (at)
                    *at = object ? handles->Add(object, RlVmHandles::Kind<T>(), nullptr) : 0;
            } else {
                // The table keeps objects as void *, and Free takes a T *. The lambda bridges the
                // two, and it needs no capture because Free is a template argument and not a
                // variable.
                auto destroy = [](void *o) { Free(static_cast<T *>(o)); };
                *at = object ? handles->Add(object, RlVmHandles::Kind<T>(), destroy) : 0;
                // A key of 0 means the table did not take the object, and then neither the program
                // nor its end could ever destroy it. It is destroyed here at once instead. The
                // program finds 0 in its word, while the wrapper still answers the status of the
                // kit function, so byte code has to look at the key as well as the status.
                if (object && *at == 0)
                    destroy(object);
            }
        }
    };
    using type = Slot;
    // Only the place for the key is settled before the call; the key itself is made later in Put.
    // A bad address is therefore found before the kit function has created anything that would
    // need to be undone.
    static bool Get(const RlVmCall &call, const LtData *a, size_t i, type &out)
    {
        // Stored before the test on the next line, so the slot may briefly hold a null table, but
        // Get answers false in that case.
        out.handles = call.handles;
        // The span is a single word. The last argument says whether the program may pass 0: yes
        // for a lent key, no for an owned one, so an accepted owned slot has a word to write to
        // and Put can store there without testing it.
        return call.handles && Span<LtNat32>(call, Word(a[i]), 1, out.at, kLent);
    }
};

// The stub of F: its result's kind, then its parameters' kinds.
#define LINKED(F, ...) (&Call<F, __VA_ARGS__>)

// The record a shading-context accessor reads through, as byte code holds
// it: the key of the prototype whose accessor entry reads the variable and
// the key of the shade context it reads. The stub builds the host record
// from the live objects, so the entry called is the prototype's own and the
// context it is handed is one the program holds: byte code never names a
// host function or address.
struct AccessorRecord
{
    // Looked up under the kind _LtShaderPrototype, so the key of some other object does not pass
    // for a prototype.
    LtNat32 prototype;
    // The second word of the record, directly after the prototype's key. The program fills in both
    // words before the call, and the stub only reads them.
    LtNat32 context;
};

// A shading variable is at most three doubles (a colour, point or vector);
// the accessor writes into a cleared buffer wider than any, and the
// program's span of three doubles gets the value.
template <LtStatus (*Accessor)(RlShaderAccessor *, void *)>
LtStatus AccessorStub(LtData *a, void *c, LtData *r)
{
    // The stub gets its call record as an untyped pointer, the arguments in a and the place for
    // the result in r. Everything known about the calling program, its arena and its keys, comes
    // from this record.
    const RlVmCall &call = *static_cast<const RlVmCall *>(c);
    AccessorRecord *record = nullptr;
    double *out = nullptr;
    // The count is tested first because a[0] and a[1] may be read only when two arguments were
    // passed; further arguments are ignored. The record and the three doubles are both checked
    // here, before an object is looked up or an accessor called, so a refused call has written
    // nothing to the arena.
    if (call.count < 2 || !call.handles || !Span(call, Word(a[0]), 1, record) ||
        !Span(call, Word(a[1]), 3, out))
        return Refuse(r);
    // The lookup uses Find and not Owned, since reading through an object is allowed for a lent
    // key just as for one the program owns.
    void *prototype = call.handles->Find(record->prototype, RlVmHandles::Kind<_LtShaderPrototype>());
    // The shade context has a kind of its own, so two keys given in the wrong order fail both
    // lookups and are not taken for each other.
    void *context =
        call.handles->Find(record->context, RlVmHandles::Kind<std::remove_pointer_t<LtShadeContext>>());
    // Find answers null when a key names no object of the asked kind, for instance after the
    // object was destroyed. Both pointers have to be there before the host record is built.
    if (!prototype || !context)
        return Refuse(r);
    // The record lives on this stack frame and is valid only for the accessor call below. It is
    // built anew on each call because either key may name another object the next time.
    RlShaderAccessor host{static_cast<LtShaderPrototype>(prototype), context};
    // Clearing the buffer gives the unused doubles a fixed value: an accessor that writes the
    // single double 0.25 hands the program 0.25, 0, 0. Without it the program would read leftover
    // stack contents. The buffer holds 128 bytes, more than the 24 that are passed on.
    double value[16] = {};
    const LtStatus status = Accessor(&host, value);
    // The copy takes exactly the three doubles that were checked for out, so the two counts have
    // to change together. It happens whatever the status is: if the accessor fails without
    // writing, the program reads three zeros and not its old values. It also means a program has
    // to provide room for three doubles even for a variable with one.
    std::memcpy(out, value, 3 * sizeof(double));
    // The result is a word, since the accessor names are not among kAnswersNothing and their call
    // sites expect a value.
    r->type = 0;
    r->value.n32 = status;
    return status;
}

// The accessor rows do not go through LINKED because their C prototype takes a host record built
// from two keys, which none of the parameter kinds here expresses. The accessor is a template
// argument, so each row gets a stub of its own with the plain signature the table needs.
#define ACCESSOR(F) (&AccessorStub<F>)

// The pipeline's end takes its saved state by value: it works on a copy and
// the program's record is left as it was.
LtStatus PipelineEndCopy(RlShaderGlobals *globals, const double *state)
{
    // The row checks nine doubles for state, while this copy is sized by kRlPipelineSavedCount.
    // The two numbers have to agree, or the copy would read past the checked span or leave part of
    // it out.
    double copy[kRlPipelineSavedCount];
    // Because the saved state in the arena is only read, the program can end the pipeline with the
    // same nine doubles again, or look at them afterwards.
    std::memcpy(copy, state, sizeof copy);
    // The status goes no further than the stub: the row's result is RNone and the name stands in
    // kAnswersNothing, so byte code gets no value from it.
    return LiPipelineEnd(globals, copy);
}

// Gives the destroy function the common shape of the Free functions in this file, a handle in and
// nothing out. It is the Free argument of the owned KeyOut, so it runs when a program leaves a
// light context behind and when no key could be made for one.
void FreeLightContextDestroy(LtLightContext object)
{
    // The answer is dropped. When byte code itself calls the function, its row lends that answer
    // as a key, but at the program's end nobody is there to take it.
    LiLightContextDestroy(object);
}

// A light's context for lighting points is the program's own.
LtStatus LightContextCreateOwned(LtGenericLight light,
                                 KeyOut<LtLightContext, FreeLightContextDestroy>::Slot context)
{
    // Starts as null so that a create that fails without setting it puts 0 into the program's
    // word. The host address stays in this local and does not reach the arena.
    LtLightContext made = nullptr;
    // The light is only lent or owned by the program and is used through KP; creating a context
    // from it does not touch its key.
    const LtStatus status = LiLightContextCreate(light, &made);
    // Put is called without asking for the status first. If the create reports trouble but still
    // made an object, the object gets an owner instead of being lost; if it made none, the program
    // reads 0.
    context.Put(made);
    // This is the create's own status, and it does not tell whether a key could be made. That
    // shows only in the word, which is 0 when the table took nothing.
    return status;
}

// The samples a light gives a point are the light's: they reach the
// program as a lent key.
LtStatus LightIlluminatePointLending(LtShader light, LtInt32 shadows, void *primitive, void *polygon,
                                     const double *position, const double *normal, double first,
                                     double second, double third, KeyOut<LtLightSample>::Slot samples)
{
    // Null until the light answers, so a point that gets no samples gives the program the key 0.
    LtLightSample answer = nullptr;
    // Through the row, primitive and polygon are null because None takes nothing else, and normal
    // may be null because it is an Optional span. The position has to be a real span of three
    // doubles.
    const LtStatus status = LiLightIlluminatePoint(light, shadows, primitive, polygon, position, normal,
                                                   first, second, third, &answer);
    // The slot is of the lent form, so the program may have passed 0 for the word, in which case
    // no key is made. The key it does get lasts until the program destroys an object of its own,
    // because KD::Get then forgets the lent ones. A program that wants to keep a sample for longer
    // can copy it with LiLightSampleCopy, whose key is owned.
    samples.Put(answer);
    // The light's status is passed on whether or not the program asked for the samples.
    return status;
}

// A getter of an object's typed value by index, as byte code gets it: the
// value with a host pointer's value cleared.
template <typename Object, LtStatus (*Getter)(Object *, LtNat32, LtData *)>
LtStatus PlainGet(Object *object, LtNat32 index, LtData *out)
{
    // The getter writes into a host local and not straight into the arena, because a raw answer
    // might carry a host address. Clearing it first means that a getter which fails without
    // writing leaves an empty value behind.
    LtData value{};
    // The getter is a template argument, so one body serves the contexts, textures, patterns,
    // texture spaces and light groups, and the compiler checks that each has the signature named
    // in the template.
    const LtStatus status = Getter(object, index, &value);
    // Status and value go to Give together, and out is the program's own span, so this is the one
    // point where the answer crosses into the arena.
    return Give(status, value, out);
}

// A setter of an object's typed value by index, as byte code sets it: only
// a value that carries no host pointer reaches the object.
template <typename Object, LtStatus (*Setter)(Object *, LtNat32, const LtData *)>
LtStatus PlainSet(Object *object, LtNat32 index, const LtData *value)
{
    // The type is tested before the setter runs, so a refused value leaves the object unchanged.
    // The program sees kRlVmRefused as the status of the call. Without the test a program could
    // choose a pointer type, put a number of its own in the value and have the object treat it as
    // an address.
    if (!PlainType(value->type))
        return kRlVmRefused;
    // value still points into the program's arena during this call, since no copy is made on the
    // way to the setter.
    return Setter(object, index, value);
}

// Procedures that byte code calls as functions answer 0.

LtStatus LightGetIntensityAnswering(LtShader light, LtNat32 *on, double *intensity, double *colour)
{
    // The function writes its three answers straight into spans of the arena that the row has
    // already checked: one word, one double and three doubles. The 0 answered afterwards is a
    // constant and says nothing about the light.
    LiLightGetIntensity(light, on, intensity, colour);
    return 0;
}

// The row's result is RWord, so the call site expects one value on the stack. Linked with RNone it
// would get nothing and the stack would be one short from there on.
LtStatus ShadingInitialisePointAnswering(const double *position, const double *normal)
{
    // Both spans are required here, unlike the normal of LiLightIlluminatePoint, which may be
    // none.
    LiShadingInitialisePoint(position, normal);
    return 0;
}

// The row checks six doubles, the same number the LiShadowBoundsGet row has written, so a program
// can save the bounds in one span and hand that span back later.
LtStatus ShadowBoundsSetAnswering(const double *bounds)
{
    // The bounds are shared state of the kit and not of the calling program, so they stay in force
    // after the call until something else sets them.
    LiShadowBoundsSet(bounds);
    return 0;
}

// A list is destroyed without its members: they are the program's objects
// by key (or the kit's), destroyed through their own keys.
LtStatus ShaderReferenceDestroyAlone(LtShaderReference *list, LtNat32)
{
    // The second argument keeps its place in the row as W<LtNat32>, so the argument count still
    // matches the kit's prototype, but it is unnamed here and 0 goes to the kit instead. A program
    // that passes 1 to have the shaders destroyed too gets the same result as one that passes 0.
    return LiShaderReferenceDestroy(list, 0);
}

// This destroy answers a list pointer where the ones for shader, sample and plug-in light lists
// answer a status, so its row has the result RLent and the pointer reaches byte code as a lent
// key.
LtLightGroupReference *LightGroupReferenceDestroyAlone(LtLightGroupReference *list, LtNat32)
{
    // The list's lent keys were forgotten while the argument was read, before this call, so the
    // key made from the answer is a fresh one and is kept.
    return LiLightGroupReferenceDestroy(list, 0);
}

// The handle type is the general RlGenericReference. The tone list getter lends the same type, but
// such a key is not an owned one, so KD does not let it get this far.
LtStatus LightSampleReferenceDestroyAlone(RlGenericReference *list, LtNat32)
{
    return LiLightSampleReferenceDestroy(list, 0);
}

// Destroys a whole plug-in light list; the function after it is for a single reference of the same
// handle type. The lights named by either remain, since each is an object with its own key and may
// be registered with the kit.
LtStatus PluginLightListDestroyAlone(RlPluginLightReference *list, LtNat32)
{
    return LiPluginLightListDestroy(list, 0);
}

// Kept apart from the list version because the kit has two destroy functions for the one handle
// type, and each row has to reach its own.
LtStatus PluginLightReferenceDestroyAlone(RlPluginLightReference *list, LtNat32)
{
    return LiPluginLightReferenceDestroy(list, 0);
}

// The ignored parameter is LtInt32 here where the other lists have LtNat32, and the row's
// W<LtInt32> has to say the same for the stub to fit this function.
LtStatus ShadeContextReferenceDestroyAlone(LtShadeContextReference *list, LtInt32)
{
    return LiShadeContextReferenceDestroy(list, 0);
}

// The counterpart of ShadeContextReferenceDestroyAlone for a reference the program left behind. It
// passes the same 0, so the contexts are spared in both cases. If they were destroyed along with
// the list, those the program also owns would be destroyed a second time through their own keys.
void FreeShadeContextReferenceDestroy(LtShadeContextReference *object)
{
    LiShadeContextReferenceDestroy(object, 0);
}

// Named by the rows of LiShaderReferenceCreate and LiShaderReferenceCopy. A copy is a list of its
// own and is destroyed as one, but the shaders it names are left alone, whatever the program
// passed as the second argument of the copy.
void FreeShaderReferenceDestroy(LtShaderReference *object)
{
    LiShaderReferenceDestroy(object, 0);
}

// The pointer LiLightGroupReferenceDestroy answers is dropped here, while
// LightGroupReferenceDestroyAlone passes it on. At the program's end no key is needed for it.
void FreeLightGroupReferenceDestroy(LtLightGroupReference *object)
{
    LiLightGroupReferenceDestroy(object, 0);
}

// Used for references made by LiLightSampleReferenceCreate. The sample inside may be one a light
// lent, which is a further reason not to destroy members: it would not be the program's to
// destroy.
void FreeLightSampleReferenceDestroy(RlGenericReference *object)
{
    LiLightSampleReferenceDestroy(object, 0);
}

// Goes with LiPluginLightListCopy only. Lists and single references share the type
// RlPluginLightReference, so it is the destroy function stored with the key that settles how an
// object left behind is taken down.
void FreePluginLightListDestroy(RlPluginLightReference *object)
{
    LiPluginLightListDestroy(object, 0);
}

// Goes with LiPluginLightReferenceCreate and LiPluginLightReferenceCopy. A new row that makes
// objects of this type has to choose between this function and the list version according to which
// call made the object.
void FreePluginLightReferenceDestroy(RlPluginLightReference *object)
{
    LiPluginLightReferenceDestroy(object, 0);
}

// Objects a program made and left behind are destroyed with it.
void FreeShadeContextDestroy(LtShadeContext object)
{
    // The kit's function answers a shade context, which the row for a direct destroy lends as a
    // key; here the answer has no taker and is dropped.
    LiShadeContextDestroy(object);
}

// Named by three rows: create, copy and LiAAContextPop. A popped context therefore counts as the
// program's own and is destroyed with it, whereas contexts from LiAAContextGet and
// LiAAContextGetShadingContext are lent and do not come here.
void FreeAAContextDestroy(LiAAContext *object)
{
    LiAAContextDestroy(object);
}

// Covers textures from LiTextureCreate. Those from LiTextureRead reach the program as lent keys,
// so this function is not called for them and they outlast the program.
void FreeTextureDestroy(RlTexture *object)
{
    LiTextureDestroy(object);
}

// Covers media from LiLightMediumCreate. Ray data made with LiLightRayDataCreate gets no key of
// its own: that row answers a status and names the light and the medium by theirs.
void FreeLightMediumDestroy(LtLightMedium object)
{
    LiLightMediumDestroy(object);
}

// Shared by the cross, fixed cross and sphere creates. The maps answered by LiEnvironmentGet and
// LiEnvironmentRenderCube are lent and remain the kit's.
void FreeEnvironmentDestroy(RlEnvironmentMap *object)
{
    LiEnvironmentDestroy(object);
}

// Serves create and copy alike, so a copy that is left behind goes independently of the texture
// space it was taken from.
void FreeTextureSpace2DDestroy(LiTextureSpace2D *object)
{
    LiTextureSpace2DDestroy(object);
}

// Serves LiPatternCreate and LiPatternCopy; both hand the program a pattern of its own.
void FreePatternDestroy(LiPattern *object)
{
    LiPatternDestroy(object);
}

// Bump maps have the same handle type as textures, RlTexture, but the kit has a separate destroy
// for them. The rows of LiBumpCreate and LiBumpTileCreate therefore name this function and not
// FreeTextureDestroy, and the choice is stored with the key. The two read functions for bumps lend
// their maps, which do not come here.
void FreeBumpDestroy(RlTexture *object)
{
    LiBumpDestroy(object);
}

// Only classes from LiReflectanceClassCreate end here. LiReflectanceClassFindById lends, even when
// the class it finds is one the program made, so a class cannot be destroyed through a key that
// came from the search.
void FreeReflectanceClassDestroy(RlReflectanceClass *object)
{
    LiReflectanceClassDestroy(object);
}

// Runs for handlers made with LiEventHandlerCreate. Registering takes the handler through KP,
// which leaves the program's ownership as it was, so a handler that is still registered at the
// program's end is destroyed all the same.
void FreeEventHandlerDestroy(RlEventHandler *object)
{
    LiEventHandlerDestroy(object);
}

// Serves LiMaterialCreate and LiMaterialCopy. Materials that getters answer, such as
// LiPrimitiveGetMaterial, are lent and are not destroyed with the program.
void FreeMaterialDestroy(LtMaterial object)
{
    LiMaterialDestroy(object);
}

// Covers the model state itself. The class and object instances created inside it reach the
// program as lent keys, so there is no separate destroy for them in this table.
void FreeModelStateDestroy(LtModelState object)
{
    LiModelStateDestroy(object);
}

// An alias and a generic light share the type LtGenericLight but are taken down by different kit
// functions. LiLightAliasCreate stores this one with its key, so an alias left behind goes through
// the alias destroy and not the light's.
void FreeLightAliasDestroy(LtGenericLight object)
{
    LiLightAliasDestroy(object);
}

// The other destroy for LtGenericLight, stored by LiLightGenericLightCreate. The kit's function
// answers a light pointer, which is dropped here.
void FreeLightGenericLightDestroy(LtGenericLight object)
{
    LiLightGenericLightDestroy(object);
}

// Serves create and copy. The list from LiLightGroupGetLights is lent, so it is not destroyed as
// an object of the program when the group is left behind.
void FreeLightGroupDestroy(LtLightGroup object)
{
    LiLightGroupDestroy(object);
}

// Serves LiLightSampleCreate and LiLightSampleCopy. Samples from LightIlluminatePointLending have
// lent keys and do not come here.
void FreeLightSampleDestroy(LtLightSample object)
{
    LiLightSampleDestroy(object);
}

// Runs for plug-in lights from LiShadingPluginLightCreate. Attaching one to a material or
// registering it takes it through KP and does not move its ownership, so the program's end still
// destroys it.
void FreeShadingPluginLightDestroy(RlPluginLight *object)
{
    LiShadingPluginLightDestroy(object);
}

// The 642 functions in registration order; the first is the probe.
constexpr RlVmTableRow kBindings[] = {
    {"LiAAEnvironmentSample", LINKED(LiAAEnvironmentSample, RNone, P<double, 3>, KP<RlEnvironmentMap *>, R)},
    {"LiShadeContextClear", LINKED(LiShadeContextClear, RLent<LtShadeContext>, KP<LtShadeContext>)},
    {"LiShadeContextCreate",
     LINKED(LiShadeContextCreate, RKey<std::remove_pointer_t<LtShadeContext>, FreeShadeContextDestroy>)},
    {"LiShadeContextDestroy", LINKED(LiShadeContextDestroy, RLent<LtShadeContext>, KD<LtShadeContext>)},
    {"LiShadeContextPointInOffsetPolygon",
     LINKED(LiShadeContextPointInOffsetPolygon, RWord, KP<LtShadeContextReference *>, KP<LtShadeContext>)},
    {"LiShadeContextPointInTexturePolygon",
     LINKED(LiShadeContextPointInTexturePolygon, RWord, KP<LtShadeContext>, KP<LtShadeContextReference *>)},
    {"LiShadeContextPointInWorldPolygon",
     LINKED(LiShadeContextPointInWorldPolygon, RWord, KP<LtShadeContext>, KP<LtShadeContextReference *>)},
    {"LiShadeContextPolygonCreate", nullptr},
    {"LiShadeContextPolygonDestroy",
     LINKED(LiShadeContextPolygonDestroy, RLent<LtShadeContextReference *>, KD<LtShadeContextReference *>)},
    {"LiShadeContextReferenceCreate",
     LINKED(LiShadeContextReferenceCreate,
            RKey<std::remove_pointer_t<LtShadeContextReference *>, FreeShadeContextReferenceDestroy>)},
    {"LiShadeContextReferenceDestroy",
     LINKED(ShadeContextReferenceDestroyAlone, RWord, KD<LtShadeContextReference *>, W<LtInt32>)},
    {"LiShadeContextGetAlpha", LINKED(LiShadeContextGetAlpha, RWord, KP<LtShadeContext>, P<double>)},
    {"LiShadeContextSetAlpha", LINKED(LiShadeContextSetAlpha, RWord, KP<LtShadeContext>, R)},
    {"LiShadeContextGetBi", LINKED(LiShadeContextGetBi, RWord, KP<LtShadeContext>, P<LtInt32>)},
    {"LiShadeContextSetBi", LINKED(LiShadeContextSetBi, RWord, KP<LtShadeContext>, W<LtInt32>)},
    {"LiShadeContextGetBo", LINKED(LiShadeContextGetBo, RWord, KP<LtShadeContext>, P<LtInt32>)},
    {"LiShadeContextSetBo", LINKED(LiShadeContextSetBo, RWord, KP<LtShadeContext>, W<LtInt32>)},
    {"LiShadeContextGetCb", LINKED(LiShadeContextGetCb, RWord, KP<LtShadeContext>, P<double, 3>)},
    {"LiShadeContextSetCb", LINKED(LiShadeContextSetCb, RWord, KP<LtShadeContext>, P<const double, 3>)},
    {"LiShadeContextGetCi", LINKED(LiShadeContextGetCi, RWord, KP<LtShadeContext>, P<double, 3>)},
    {"LiShadeContextSetCi", LINKED(LiShadeContextSetCi, RWord, KP<LtShadeContext>, P<const double, 3>)},
    {"LiShadeContextGetCo", LINKED(LiShadeContextGetCo, RWord, KP<LtShadeContext>, P<double, 3>)},
    {"LiShadeContextSetCo", LINKED(LiShadeContextSetCo, RWord, KP<LtShadeContext>, P<const double, 3>)},
    {"LiShadeContextGetDisplacedN",
     LINKED(LiShadeContextGetDisplacedN, RWord, KP<LtShadeContext>, P<double, 3>)},
    {"LiShadeContextGetdPds", LINKED(LiShadeContextGetdPds, RWord, KP<LtShadeContext>, P<double, 3>)},
    {"LiShadeContextSetdPds", LINKED(LiShadeContextSetdPds, RWord, KP<LtShadeContext>, P<const double, 3>)},
    {"LiShadeContextGetdPdt", LINKED(LiShadeContextGetdPdt, RWord, KP<LtShadeContext>, P<double, 3>)},
    {"LiShadeContextSetdPdt", LINKED(LiShadeContextSetdPdt, RWord, KP<LtShadeContext>, P<const double, 3>)},
    {"LiShadeContextGetdPdu", LINKED(LiShadeContextGetdPdu, RWord, KP<LtShadeContext>, P<double, 3>)},
    {"LiShadeContextSetdPdu", LINKED(LiShadeContextSetdPdu, RWord, KP<LtShadeContext>, P<const double, 3>)},
    {"LiShadeContextGetdPdv", LINKED(LiShadeContextGetdPdv, RWord, KP<LtShadeContext>, P<double, 3>)},
    {"LiShadeContextSetdPdv", LINKED(LiShadeContextSetdPdv, RWord, KP<LtShadeContext>, P<const double, 3>)},
    {"LiShadeContextGetDs", LINKED(LiShadeContextGetDs, RWord, KP<LtShadeContext>, P<double>)},
    {"LiShadeContextSetDs", LINKED(LiShadeContextSetDs, RWord, KP<LtShadeContext>, R)},
    {"LiShadeContextGetDt", LINKED(LiShadeContextGetDt, RWord, KP<LtShadeContext>, P<double>)},
    {"LiShadeContextSetDt", LINKED(LiShadeContextSetDt, RWord, KP<LtShadeContext>, R)},
    {"LiShadeContextGetDu", LINKED(LiShadeContextGetDu, RWord, KP<LtShadeContext>, P<double>)},
    {"LiShadeContextSetDu", LINKED(LiShadeContextSetDu, RWord, KP<LtShadeContext>, R)},
    {"LiShadeContextGetDv", LINKED(LiShadeContextGetDv, RWord, KP<LtShadeContext>, P<double>)},
    {"LiShadeContextSetDv", LINKED(LiShadeContextSetDv, RWord, KP<LtShadeContext>, R)},
    {"LiShadeContextGetE", LINKED(LiShadeContextGetE, RWord, KP<LtShadeContext>, P<double, 3>)},
    {"LiShadeContextSetE", LINKED(LiShadeContextSetE, RWord, KP<LtShadeContext>, P<const double, 3>)},
    {"LiShadeContextGetFHeight", LINKED(LiShadeContextGetFHeight, RWord, KP<LtShadeContext>, P<LtInt32>)},
    {"LiShadeContextSetFHeight", LINKED(LiShadeContextSetFHeight, RWord, KP<LtShadeContext>, W<LtInt32>)},
    {"LiShadeContextGetFWidth", LINKED(LiShadeContextGetFWidth, RWord, KP<LtShadeContext>, P<LtInt32>)},
    {"LiShadeContextSetFWidth", LINKED(LiShadeContextSetFWidth, RWord, KP<LtShadeContext>, W<LtInt32>)},
    {"LiShadeContextGetI", LINKED(LiShadeContextGetI, RWord, KP<LtShadeContext>, P<double, 3>)},
    {"LiShadeContextSetI", LINKED(LiShadeContextSetI, RWord, KP<LtShadeContext>, P<const double, 3>)},
    {"LiShadeContextGetKAbs", LINKED(LiShadeContextGetKAbs, RWord, KP<LtShadeContext>, P<double>)},
    {"LiShadeContextSetKAbs", LINKED(LiShadeContextSetKAbs, RWord, KP<LtShadeContext>, R)},
    {"LiShadeContextGetKGauss", LINKED(LiShadeContextGetKGauss, RWord, KP<LtShadeContext>, P<double>)},
    {"LiShadeContextSetKGauss", LINKED(LiShadeContextSetKGauss, RWord, KP<LtShadeContext>, R)},
    {"LiShadeContextGetKMax", LINKED(LiShadeContextGetKMax, RWord, KP<LtShadeContext>, P<double>)},
    {"LiShadeContextSetKMax", LINKED(LiShadeContextSetKMax, RWord, KP<LtShadeContext>, R)},
    {"LiShadeContextGetKMean", LINKED(LiShadeContextGetKMean, RWord, KP<LtShadeContext>, P<double>)},
    {"LiShadeContextSetKMean", LINKED(LiShadeContextSetKMean, RWord, KP<LtShadeContext>, R)},
    {"LiShadeContextGetKMin", LINKED(LiShadeContextGetKMin, RWord, KP<LtShadeContext>, P<double>)},
    {"LiShadeContextSetKMin", LINKED(LiShadeContextSetKMin, RWord, KP<LtShadeContext>, R)},
    {"LiShadeContextGetModI", LINKED(LiShadeContextGetModI, RWord, KP<LtShadeContext>, P<double>)},
    {"LiShadeContextSetModI", LINKED(LiShadeContextSetModI, RWord, KP<LtShadeContext>, R)},
    {"LiShadeContextGetN", LINKED(LiShadeContextGetN, RWord, KP<LtShadeContext>, P<double, 3>)},
    {"LiShadeContextSetN", LINKED(LiShadeContextSetN, RWord, KP<LtShadeContext>, P<const double, 3>)},
    {"LiShadeContextGetNg", LINKED(LiShadeContextGetNg, RWord, KP<LtShadeContext>, P<double, 3>)},
    {"LiShadeContextSetNg", LINKED(LiShadeContextSetNg, RWord, KP<LtShadeContext>, P<const double, 3>)},
    {"LiShadeContextGetP", LINKED(LiShadeContextGetP, RWord, KP<LtShadeContext>, P<double, 3>)},
    {"LiShadeContextSetP", LINKED(LiShadeContextSetP, RWord, KP<LtShadeContext>, P<const double, 3>)},
    {"LiShadeContextGetPhongPower",
     LINKED(LiShadeContextGetPhongPower, RWord, KP<LtShadeContext>, P<LtInt32>)},
    {"LiShadeContextSetPhongPower",
     LINKED(LiShadeContextSetPhongPower, RWord, KP<LtShadeContext>, W<LtInt32>)},
    {"LiShadeContextGetPrim", nullptr},
    {"LiShadeContextSetPrim", nullptr},
    {"LiShadeContextGetPw", LINKED(LiShadeContextGetPw, RWord, KP<LtShadeContext>, P<double, 3>)},
    {"LiShadeContextSetPw", LINKED(LiShadeContextSetPw, RWord, KP<LtShadeContext>, P<const double, 3>)},
    {"LiShadeContextGetReverse", LINKED(LiShadeContextGetReverse, RWord, KP<LtShadeContext>, P<LtInt32>)},
    {"LiShadeContextSetReverse", LINKED(LiShadeContextSetReverse, RWord, KP<LtShadeContext>, W<LtInt32>)},
    {"LiShadeContextGetS", LINKED(LiShadeContextGetS, RWord, KP<LtShadeContext>, P<double>)},
    {"LiShadeContextSetS", LINKED(LiShadeContextSetS, RWord, KP<LtShadeContext>, R)},
    {"LiShadeContextGetSpecularPower",
     LINKED(LiShadeContextGetSpecularPower, RWord, KP<LtShadeContext>, P<LtInt32>)},
    {"LiShadeContextSetSpecularPower",
     LINKED(LiShadeContextSetSpecularPower, RWord, KP<LtShadeContext>, W<LtInt32>)},
    {"LiShadeContextGetT", LINKED(LiShadeContextGetT, RWord, KP<LtShadeContext>, P<double>)},
    {"LiShadeContextSetT", LINKED(LiShadeContextSetT, RWord, KP<LtShadeContext>, R)},
    {"LiShadeContextSetTexValid", LINKED(LiShadeContextSetTexValid, RWord, KP<LtShadeContext>, W<LtInt32>)},
    {"LiShadeContextGetTi", LINKED(LiShadeContextGetTi, RWord, KP<LtShadeContext>, P<double, 3>)},
    {"LiShadeContextSetTi", LINKED(LiShadeContextSetTi, RWord, KP<LtShadeContext>, P<const double, 3>)},
    {"LiShadeContextGetTo", LINKED(LiShadeContextGetTo, RWord, KP<LtShadeContext>, P<double, 3>)},
    {"LiShadeContextSetTo", LINKED(LiShadeContextSetTo, RWord, KP<LtShadeContext>, P<const double, 3>)},
    {"LiShadeContextGetU", LINKED(LiShadeContextGetU, RWord, KP<LtShadeContext>, P<double>)},
    {"LiShadeContextSetU", LINKED(LiShadeContextSetU, RWord, KP<LtShadeContext>, R)},
    {"LiShadeContextGetUnitI", LINKED(LiShadeContextGetUnitI, RWord, KP<LtShadeContext>, P<double, 3>)},
    {"LiShadeContextSetUnitI", LINKED(LiShadeContextSetUnitI, RWord, KP<LtShadeContext>, P<const double, 3>)},
    {"LiShadeContextGetV", LINKED(LiShadeContextGetV, RWord, KP<LtShadeContext>, P<double>)},
    {"LiShadeContextSetV", LINKED(LiShadeContextSetV, RWord, KP<LtShadeContext>, R)},
    {"LiShadeContextGetVert", nullptr},
    {"LiShadeContextSetVert", nullptr},
    {"LiShadeContextGetXf", LINKED(LiShadeContextGetXf, RWord, KP<LtShadeContext>, P<LtInt32>)},
    {"LiShadeContextSetXf", LINKED(LiShadeContextSetXf, RWord, KP<LtShadeContext>, W<LtInt32>)},
    {"LiShadeContextGetXi", LINKED(LiShadeContextGetXi, RWord, KP<LtShadeContext>, P<double>)},
    {"LiShadeContextSetXi", LINKED(LiShadeContextSetXi, RWord, KP<LtShadeContext>, R)},
    {"LiShadeContextGetXo", LINKED(LiShadeContextGetXo, RWord, KP<LtShadeContext>, P<double>)},
    {"LiShadeContextSetXo", LINKED(LiShadeContextSetXo, RWord, KP<LtShadeContext>, R)},
    {"LiShadeContextGetXp", LINKED(LiShadeContextGetXp, RWord, KP<LtShadeContext>, P<LtInt32>)},
    {"LiShadeContextSetXp", LINKED(LiShadeContextSetXp, RWord, KP<LtShadeContext>, W<LtInt32>)},
    {"LiShadeContextGetYf", LINKED(LiShadeContextGetYf, RWord, KP<LtShadeContext>, P<LtInt32>)},
    {"LiShadeContextSetYf", LINKED(LiShadeContextSetYf, RWord, KP<LtShadeContext>, W<LtInt32>)},
    {"LiShadeContextGetYi", LINKED(LiShadeContextGetYi, RWord, KP<LtShadeContext>, P<double>)},
    {"LiShadeContextSetYi", LINKED(LiShadeContextSetYi, RWord, KP<LtShadeContext>, R)},
    {"LiShadeContextGetYo", LINKED(LiShadeContextGetYo, RWord, KP<LtShadeContext>, P<double>)},
    {"LiShadeContextSetYo", LINKED(LiShadeContextSetYo, RWord, KP<LtShadeContext>, R)},
    {"LiShadeContextGetYp", LINKED(LiShadeContextGetYp, RWord, KP<LtShadeContext>, P<LtInt32>)},
    {"LiShadeContextSetYp", LINKED(LiShadeContextSetYp, RWord, KP<LtShadeContext>, W<LtInt32>)},
    {"LiAAContextBackSampleBegin", nullptr},
    {"LiAAContextBackSampleEnd", nullptr},
    {"LiAAContextCopy",
     LINKED(LiAAContextCopy, RKey<std::remove_pointer_t<LiAAContext *>, FreeAAContextDestroy>,
            KP<LiAAContext *>)},
    {"LiAAContextCreate",
     LINKED(LiAAContextCreate, RKey<std::remove_pointer_t<LiAAContext *>, FreeAAContextDestroy>)},
    {"LiAAContextDestroy", LINKED(LiAAContextDestroy, RWord, KD<LiAAContext *>)},
    {"LiAAContextFilteringBegin", nullptr},
    {"LiAAContextFilteringEnd", nullptr},
    {"LiAAContextFrontSampleBegin", nullptr},
    {"LiAAContextFrontSampleEnd", nullptr},
    {"LiAAContextGet", LINKED(LiAAContextGet, RLent<LiAAContext *>)},
    {"LiAAContextGetDecomposedSTArea", nullptr},
    {"LiAAContextGetEnabled", LINKED(LiAAContextGetEnabled, RWord, KP<LiAAContext *>)},
    {"LiAAContextGetPPAreaPoly",
     LINKED(LiAAContextGetPPAreaPoly, RLent<LtShadeContextReference *>, KP<LiAAContext *>, W<LtInt32>)},
    {"LiAAContextGetSPPCoordsP", nullptr},
    {"LiAAContextGetSPPCoordsPw", nullptr},
    {"LiAAContextGetSPPCoordsPwN", nullptr},
    {"LiAAContextGetSTAreaPoly", nullptr},
    {"LiAAContextGetShadingContext", LINKED(LiAAContextGetShadingContext, RLent<LiAAContext *>, W<LtInt32>)},
    {"LiAAContextInitThread", nullptr},
    {"LiAAContextLightsBegin", nullptr},
    {"LiAAContextLightsEnd", nullptr},
    {"LiAAContextPPConfigure",
     LINKED(LiAAContextPPConfigure, RWord, KP<LiAAContext *>, W<LtInt32>, W<LtInt32>)},
    {"LiAAContextPPGetArg",
     LINKED((PlainGet<LiAAContext, LiAAContextPPGetArg>), RWord, KP<LiAAContext *>, W<LtNat32>, P<LtData>)},
    {"LiAAContextPPSetArg", LINKED((PlainSet<LiAAContext, LiAAContextPPSetArg>), RWord, KP<LiAAContext *>,
                                   W<LtNat32>, P<const LtData>)},
    {"LiAAContextPReset", LINKED(LiAAContextPReset, RWord, KP<LiAAContext *>)},
    {"LiAAContextPolygonInitialise", nullptr},
    {"LiAAContextPop", LINKED(LiAAContextPop, RKey<LiAAContext, FreeAAContextDestroy>)},
    {"LiAAContextPush", LINKED(LiAAContextPush, RWord, KP<LiAAContext *>)},
    {"LiAAContextPwReset", nullptr},
    {"LiAAContextReflectedRayBegin", nullptr},
    {"LiAAContextReflectedRayEnd", nullptr},
    {"LiAAContextRefractedRayBegin", nullptr},
    {"LiAAContextRefractedRayEnd", nullptr},
    {"LiAAContextSTConfigure",
     LINKED(LiAAContextSTConfigure, RWord, KP<LiAAContext *>, W<LtInt32>, W<LtInt32>)},
    {"LiAAContextSTGetArg",
     LINKED((PlainGet<LiAAContext, LiAAContextSTGetArg>), RWord, KP<LiAAContext *>, W<LtNat32>, P<LtData>)},
    {"LiAAContextSTReset", LINKED(LiAAContextSTReset, RWord, KP<LiAAContext *>)},
    {"LiAAContextSTSetArg", LINKED((PlainSet<LiAAContext, LiAAContextSTSetArg>), RWord, KP<LiAAContext *>,
                                   W<LtNat32>, P<const LtData>)},
    {"LiAAContextScnReset", nullptr},
    {"LiAAContextSecondaryRayBegin", nullptr},
    {"LiAAContextSecondaryRayEnd", nullptr},
    {"LiAAContextSet", nullptr},
    {"LiAAContextSetDefaults", LINKED(LiAAContextSetDefaults, RWord)},
    {"LiAAContextSetEnabled", LINKED(LiAAContextSetEnabled, RWord, KP<LiAAContext *>, W<LtInt32>)},
    {"LiAAContextSetForScreenSample",
     LINKED(LiAAContextSetForScreenSample, RWord, KP<LiAAContext *>, None<>, P<const double, 4>)},
    {"LiAAContextSetShadingContext",
     LINKED(LiAAContextSetShadingContext, RWord, KP<LiAAContext *>, W<LtInt32>)},
    {"LiAAContextSetSoftness", LINKED(LiAAContextSetSoftness, RWord, KP<LiAAContext *>, R)},
    {"LiAAContextShadowBegin", nullptr},
    {"LiAAContextShadowEnd", nullptr},
    {"LiAAContextStReset", nullptr},
    {"LiAAContextTermThread", nullptr},
    {"LiAAContextUpdateForFiltering",
     LINKED(LiAAContextUpdateForFiltering, RWord, KP<LiAAContext *>, None<>, None<>)},
    {"LiAAContextUpdateForReflectedRay", nullptr},
    {"LiAAContextUpdateForRefractedRay", nullptr},
    {"LiAAContextUpdateForShadowTest",
     LINKED(LiAAContextUpdateForShadowTest, RWord, KP<LiAAContext *>, None<>, None<>, R)},
    {"LiAAContextUpdateForUndefSecondaryRay", nullptr},
    {"LiAAContextVertexShadeBegin", nullptr},
    {"LiAAContextVertexShadeEnd", nullptr},
    {"LiAAContextViewReset", nullptr},
    {"LiTextureCreate", LINKED(LiTextureCreate, RKey<std::remove_pointer_t<RlTexture *>, FreeTextureDestroy>,
                               KP<LtImage>, W<LtInt32>)},
    {"LiTextureDataFree", LINKED(LiTextureDataFree, RWord, KP<RlTexture *>)},
    {"LiTextureDataGet", nullptr},
    {"LiTextureDataIsLinked", LINKED(LiTextureDataIsLinked, RWord, KP<RlTexture *>)},
    {"LiTextureDataLink", nullptr},
    {"LiTextureDataSize",
     LINKED(LiTextureDataSize, RWord, W<LtInt32>, W<LtInt32>, W<LtInt32>, W<LtInt32>, P<LtNat32>)},
    {"LiTextureDataUnlink", LINKED(LiTextureDataUnlink, RWord, KP<RlTexture *>)},
    {"LiTextureDestroy", LINKED(LiTextureDestroy, RLent<RlTexture *>, KD<RlTexture *>)},
    {"LiTexturePropertyGet",
     LINKED((PlainGet<RlTexture, LiTexturePropertyGet>), RWord, KP<RlTexture *>, W<LtNat32>, P<LtData>)},
    {"LiTexturePropertySet", nullptr},
    {"LiTextureRead", LINKED(LiTextureRead, RLent<RlTexture *>, S, W<LtInt32>)},
    {"LiTextureToImage", LINKED(LiTextureToImage, RLent<LtImage>, KP<RlTexture *>)},
    {"LiTextureSampleArea", LINKED(LiTextureSampleArea, RWord, A<double, 1>, W<LtInt32>, KP<RlTexture *>)},
    {"LiTextureSamplePoint", LINKED(LiTextureSamplePoint, RWord, A<double, 1>, W<LtInt32>, KP<RlTexture *>)},
    {"LiMaterialGetFlags", LINKED(LiMaterialGetFlags, RWord, KP<LtMaterial>, W<LtNat32>, P<LtNat32>)},
    {"LiMaterialGetWrappedResolution",
     LINKED(LiMaterialGetWrappedResolution, RWord, KP<LtMaterial>, P<LtInt32>, P<LtInt32>, P<LtInt32>)},
    {"LiShaderCreateBackgroundTextureMap", nullptr},
    {"LiShaderCreateColourTextureMap", nullptr},
    {"LiShaderCreateTransparencyTextureMap", nullptr},
    {"LiShaderEvaluateAll",
     LINKED(LiShaderEvaluateAll, RWord, KP<LtShadeContext>, KP<LtMaterial>, P<double, 3>)},
    {"LiShaderEvaluateBackground",
     LINKED(LiShaderEvaluateBackground, RWord, KP<LtShadeContext>, KP<LtShader>, P<double, 3>)},
    {"LiShaderEvaluateColour",
     LINKED(LiShaderEvaluateColour, RWord, KP<LtShadeContext>, KP<LtMaterial>, P<double, 3>)},
    {"LiShaderEvaluateTextureCoordinates", LINKED(LiShaderEvaluateTextureCoordinates, RWord,
                                                  KP<LtShadeContext>, KP<LtShader>, P<double>, P<double>)},
    {"LiShaderEvaluateTransparency", LINKED(LiShaderEvaluateTransparency, RWord, KP<LtShadeContext>,
                                            KP<LtMaterial>, P<double, 3>, P<double, 3>)},
    {"LiShaderGetAverageBackground", LINKED(LiShaderGetAverageBackground, RWord, KP<LtShader>, P<double, 3>)},
    {"LiShaderGetAverageColour", LINKED(LiShaderGetAverageColour, RWord, KP<LtMaterial>, P<double, 3>)},
    {"LiShaderGetAverageTransparency",
     LINKED(LiShaderGetAverageTransparency, RWord, KP<LtMaterial>, P<double, 3>, P<double, 3>)},
    {"LiShaderGetImage", LINKED(LiShaderGetImage, RLent<LtImage>, KP<LtShader>)},
    {"LiShaderGetWrappedResolution",
     LINKED(LiShaderGetWrappedResolution, RWord, KP<LtShader>, P<LtInt32>, P<LtInt32>, P<LtInt32>)},
    {"LiLightDistantEvaluateColour",
     LINKED(LiLightDistantEvaluateColour, RWord, P<const double, 3>, R, R, W<LtNat32>, P<double, 3>)},
    {"LiLightGetIntensity",
     LINKED(LightGetIntensityAnswering, RWord, KP<LtShader>, P<LtNat32>, P<double>, P<double, 3>)},
    {"LiLightIlluminatePoint",
     LINKED(LightIlluminatePointLending, RWord, KP<LtShader>, W<LtInt32>, None<>, None<>, P<const double, 3>,
            Optional<const double, 3>, R, R, R, KeyOut<LtLightSample>)},
    {"LiLightIrradianceAtPoint",
     LINKED(LiLightIrradianceAtPoint, RWord, KP<LtShader>, W<LtInt32>, None<>, None<>, P<const double, 3>,
            Optional<const double, 3>, R, R, R, Optional<double, 3>, Optional<LtNat32>)},
    {"LiLightListGet", nullptr},
    {"LiLightListSet", nullptr},
    {"LiLightPointEvaluateColour",
     LINKED(LiLightPointEvaluateColour, RWord, P<const double, 3>, R, R, R, W<LtNat32>, P<double, 3>)},
    {"LiLightShadingBegin", LINKED(LiLightShadingBegin, RWord, W<LtInt32>, P<LtNat32>)},
    {"LiLightShadingEnd", LINKED(LiLightShadingEnd, RWord)},
    {"LiLightShadingInitialise", LINKED(LiLightShadingInitialise, RWord, W<LtInt32>, P<LtNat32>)},
    {"LiLightShadingTerminate", LINKED(LiLightShadingTerminate, RWord)},
    {"LiLightShadingThreadBegin", LINKED(LiLightShadingThreadBegin, RWord, P<LtNat32>)},
    {"LiLightShadingThreadEnd", LINKED(LiLightShadingThreadEnd, RWord)},
    {"LiShadingGetVisibleSamples", LINKED(LiShadingGetVisibleSamples, RWord, P<LtNat32>)},
    {"LiShadingInitLightsShadingPoint", LINKED(LiShadingInitLightsShadingPoint, RWord, KP<LtShader>,
                                               P<const double, 3>, P<const double, 3>, W<LtNat32>)},
    {"LiShadingInitialiseLights", LINKED(LiShadingInitialiseLights, RWord)},
    {"LiShadingInitialiseLightsFromLightGroup",
     LINKED(LiShadingInitialiseLightsFromLightGroup, RWord, KP<LtLightGroup>, W<LtNat32>)},
    {"LiShadingInitialisePoint",
     LINKED(ShadingInitialisePointAnswering, RWord, P<const double, 3>, P<const double, 3>)},
    {"LiShadingTerminateLights", nullptr},
    {"LiLightAreaShadowMapCreate", nullptr},
    {"LiLightAreaShadowMapValidate",
     LINKED(LiLightAreaShadowMapValidate, RWord, KP<RlShadowMap *>, W<LtInt32>, KP<_LtPrimitive *>)},
    {"LiLightCalculateScreen",
     LINKED(LiLightCalculateScreen, RWord, P<const double, 3>, P<const double, 3>, P<double>, P<double>)},
    {"LiLightCalculateShadowType",
     LINKED(LiLightCalculateShadowType, RWord, W<LtInt32>, P<LtInt32>, P<LtInt32>)},
    {"LiLightCalculateUpVector", LINKED(LiLightCalculateUpVector, RWord, P<const double, 3>, P<double, 3>)},
    {"LiLightCreateShadow", LINKED(LiLightCreateShadow, RWord, KP<LtShader>)},
    {"LiLightDestroyShadow", LINKED(LiLightDestroyShadow, RWord, KP<LtShader>)},
    {"LiLightDistantShadowMapCreate", LINKED(LiLightDistantShadowMapCreate, RWord, KP<LtGenericLight>,
                                             P<const double, 3>, P<const double, 3>)},
    {"LiLightDistantShadowMapValidate", LINKED(LiLightDistantShadowMapValidate, RWord, KP<LtGenericLight>,
                                               P<const double, 3>, P<const double, 3>)},
    {"LiLightListCreateShadows", LINKED(LiLightListCreateShadows, RWord, KP<LtShaderReference *>)},
    {"LiLightListDestroyShadows", nullptr},
    {"LiLightOmniShadowMapCreate", nullptr},
    {"LiLightOmniShadowMapValidate",
     LINKED(LiLightOmniShadowMapValidate, RWord, KP<RlShadowMap *>, W<LtInt32>, P<const double, 3>)},
    {"LiLightOrthoShadowMapCreate", nullptr},
    {"LiLightOrthoShadowMapValidate",
     LINKED(LiLightOrthoShadowMapValidate, RWord, KP<RlShadowMap *>, W<LtInt32>, P<const double, 3>,
            P<const double, 3>, P<const double, 3>)},
    {"LiLightShadowMapDestroy", nullptr},
    {"LiLightShadowMapGetValid", LINKED(LiLightShadowMapGetValid, RWord, KP<RlShadowMap *>, P<LtInt32>)},
    {"LiLightShadowMapSetValid", LINKED(LiLightShadowMapSetValid, RWord, KP<RlShadowMap *>, W<LtInt32>)},
    {"LiLightSpotShadowMapCreate", nullptr},
    {"LiLightSpotShadowMapValidate",
     LINKED(LiLightSpotShadowMapValidate, RWord, KP<RlShadowMap *>, W<LtInt32>, P<const double, 3>,
            P<const double, 3>, P<const double, 3>, R)},
    {"LiShadowBoundsGet", LINKED(LiShadowBoundsGet, RWord, P<double, 6>)},
    {"LiShadowBoundsReset", nullptr},
    {"LiShadowBoundsSet", LINKED(ShadowBoundsSetAnswering, RWord, P<const double, 6>)},
    {"LiShadowMapToImage", LINKED(LiShadowMapToImage, RLent<_LtImage *>, KP<LtShader>, W<LtInt32>)},
    {"LiLightApproximateHardShadow", LINKED(LiLightApproximateHardShadow, RWord, KP<LtGenericLight>, None<>,
                                            KP<LtLightSample>, Optional<LtNat32>)},
    {"LiLightEvaluateHardShadow", LINKED(LiLightEvaluateHardShadow, RWord, KP<LtGenericLight>, None<>,
                                         KP<LtLightSample>, Optional<LtNat32>)},
    {"LiLightEvaluateSoftShadow", LINKED(LiLightEvaluateSoftShadow, RWord, KP<LtGenericLight>, None<>,
                                         KP<LtLightSample>, Optional<LtNat32>)},
    {"LiLightEvaluateTransparentHardShadow",
     LINKED(LiLightEvaluateTransparentHardShadow, RWord, KP<LtGenericLight>, None<>, KP<LtLightSample>,
            Optional<LtNat32>)},
    {"LiLightEvaluateTransparentSoftShadow",
     LINKED(LiLightEvaluateTransparentSoftShadow, RWord, KP<LtGenericLight>, None<>, KP<LtLightSample>,
            Optional<LtNat32>)},
    {"LiLightGetShadowDistance", nullptr},
    {"LiLightPointToPointHardShadow", LINKED(LiLightPointToPointHardShadow, RWord, None<>, P<const double, 3>,
                                             P<const double, 3>, W<LtNat32>, W<LtNat32>, R, P<double>)},
    {"LiLightPointToPointSoftShadow",
     LINKED(LiLightPointToPointSoftShadow, RWord, KP<RlShadowMap *>, P<const double, 3>, P<const double, 3>,
            P<const double, 3>, R, P<double, 3>)},
    {"LiLightPointToPointTransparentHardShadow",
     LINKED(LiLightPointToPointTransparentHardShadow, RWord, W<LtNat32>, None<>, P<const double, 3>,
            P<const double, 3>, W<LtNat32>, W<LtNat32>, R, P<double>, P<double, 3>)},
    {"LiLightSampleShadow", nullptr},
    {"LiLightShadowMapSetSampling",
     LINKED(LiLightShadowMapSetSampling, RWord, KP<RlShadowMap *>, R, W<LtInt32>, R, R)},
    {"LiLightDistantIlluminateRay",
     LINKED(LiLightDistantIlluminateRay, RWord, KP<LtGenericLight>, None<>, P<const double, 3>,
            P<const double, 3>, R, R, KP<LtLightMedium>, R, R, R, P<double, 3>)},
    {"LiLightGenericRayDataCreate",
     LINKED(LiLightGenericRayDataCreate, RWord, KP<LtGenericLight>, KP<_LtLightMedium *>, R, R, R)},
    {"LiLightGenericRayDataDestroy", nullptr},
    {"LiLightIlluminateRay", LINKED(LiLightIlluminateRay, RWord, KP<LtGenericLight>, P<const double, 3>,
                                    P<const double, 3>, R, R, KP<LtLightMedium>, R, R, R, P<double, 3>)},
    {"LiLightMediumCreate",
     LINKED(LiLightMediumCreate, RKey<std::remove_pointer_t<LtLightMedium>, FreeLightMediumDestroy>)},
    {"LiLightMediumDestroy", LINKED(LiLightMediumDestroy, RLent<LtLightMedium>, KD<LtLightMedium>)},
    {"LiLightMediumShaderDensity",
     LINKED(LiLightMediumShaderDensity, RWord, KP<LtShader>, P<const double, 3>, P<double, 3>)},
    {"LiLightOmniIlluminateRay",
     LINKED(LiLightOmniIlluminateRay, RWord, KP<LtGenericLight>, P<const double, 3>, P<const double, 3>,
            P<const double, 3>, R, R, KP<LtLightMedium>, R, R, R, P<double, 3>)},
    {"LiLightRayDataCreate",
     LINKED(LiLightRayDataCreate, RWord, KP<LtGenericLight>, KP<LtLightMedium>, R, R, R)},
    {"LiLightRayDataDestroy", LINKED(LiLightRayDataDestroy, RLent<LtGenericLight>, KD<LtGenericLight>)},
    {"LiLightSpotIlluminateRay",
     LINKED(LiLightSpotIlluminateRay, RWord, KP<LtGenericLight>, P<const double, 3>, P<const double, 3>, R,
            P<const double, 3>, P<const double, 3>, R, R, KP<LtLightMedium>, R, R, R, P<double, 3>)},
    {"LiRayClipToBounds", LINKED(LiRayClipToBounds, RWord, P<const double, 6>, P<const double, 3>,
                                 P<const double, 3>, P<double>, P<double>, P<LtInt32>)},
    {"LiRayClipToCone", LINKED(LiRayClipToCone, RWord, P<const double, 3>, P<const double, 3>, R,
                               P<const double, 3>, P<const double, 3>, P<double>, P<double>, P<LtInt32>)},
    {"LiRayClipToSphere", LINKED(LiRayClipToSphere, RWord, P<const double, 3>, R, P<const double, 3>,
                                 P<const double, 3>, P<double>, P<double>, P<LtInt32>)},
    {"LiClampNormal", LINKED(LiClampNormal, RNone, P<double, 3>, P<const double, 3>, P<const double, 3>)},
    {"LiFresnelReflect",
     LINKED(LiFresnelReflect, RNone, P<double, 3>, P<double, 3>, P<const double, 3>, P<const double, 3>)},
    {"LiFresnelReflectCoeff", LINKED(LiFresnelReflectCoeff, RWord, P<double, 3>, Optional<double, 3>,
                                     Optional<double, 3>, R, R, Optional<double>, Optional<double>)},
    {"LiFresnelSolidReflect",
     LINKED(LiFresnelSolidReflect, RWord, P<double, 3>, Optional<double, 3>, Optional<double, 3>, R)},
    {"LiReflect", LINKED(LiReflect, RNone, P<double, 3>, P<const double, 3>, P<const double, 3>)},
    {"LiRefract", LINKED(LiRefract, RWord, P<double, 3>, P<const double, 3>, P<const double, 3>, R)},
    {"LiReverseNormals", LINKED(LiReverseNormals, RNone)},
    {"LiNoise1", LINKED(LiNoise1, RReal, R)},
    {"LiNoise1Classic", LINKED(LiNoise1Classic, RReal, R)},
    {"LiNoise1Perlin", LINKED(LiNoise1Perlin, RReal, R)},
    {"LiNoise1SparseConv", LINKED(LiNoise1SparseConv, RReal, R)},
    {"LiNoise2", LINKED(LiNoise2, RReal, R, R)},
    {"LiNoise2Classic", LINKED(LiNoise2Classic, RReal, R, R)},
    {"LiNoise2Perlin", LINKED(LiNoise2Perlin, RReal, R, R)},
    {"LiNoise2SparseConv", LINKED(LiNoise2SparseConv, RReal, R, R)},
    {"LiNoise3", LINKED(LiNoise3, RReal, P<const double, 3>)},
    {"LiNoise3Classic", LINKED(LiNoise3Classic, RReal, P<const double, 3>)},
    {"LiNoise3Perlin", LINKED(LiNoise3Perlin, RReal, P<const double, 3>)},
    {"LiNoise3SparseConv", LINKED(LiNoise3SparseConv, RReal, P<const double, 3>)},
    {"LiTurbulence1", LINKED(LiTurbulence1, RReal, R, W<LtInt32>)},
    {"LiTurbulence1Classic", LINKED(LiTurbulence1Classic, RReal, R, W<LtInt32>)},
    {"LiTurbulence1Perlin", LINKED(LiTurbulence1Perlin, RReal, R, W<LtInt32>)},
    {"LiTurbulence1SparseConv", LINKED(LiTurbulence1SparseConv, RReal, R, W<LtInt32>)},
    {"LiTurbulence2", LINKED(LiTurbulence2, RReal, R, R, W<LtInt32>)},
    {"LiTurbulence2Classic", LINKED(LiTurbulence2Classic, RReal, R, R, W<LtInt32>)},
    {"LiTurbulence2Perlin", LINKED(LiTurbulence2Perlin, RReal, R, R, W<LtInt32>)},
    {"LiTurbulence2SparseConv", LINKED(LiTurbulence2SparseConv, RReal, R, R, W<LtInt32>)},
    {"LiTurbulence3", LINKED(LiTurbulence3, RReal, P<const double, 3>, W<LtInt32>)},
    {"LiTurbulence3Classic", LINKED(LiTurbulence3Classic, RReal, P<const double, 3>, W<LtInt32>)},
    {"LiTurbulence3Perlin", LINKED(LiTurbulence3Perlin, RReal, P<const double, 3>, W<LtInt32>)},
    {"LiTurbulence3SparseConv", LINKED(LiTurbulence3SparseConv, RReal, P<const double, 3>, W<LtInt32>)},
    {"LiStringTableCreate", nullptr},
    {"LiStringTableRead", LINKED(LiStringTableRead, RWord, W<LtNat32>, W<LtNat32>)},
    {"LiEnvironmentCreate", nullptr},
    {"LiEnvironmentCreateCross",
     LINKED(LiEnvironmentCreateCross, RKey<std::remove_pointer_t<RlEnvironmentMap *>, FreeEnvironmentDestroy>,
            KP<LtImage>)},
    {"LiEnvironmentCreateCube", nullptr},
    {"LiEnvironmentCreateFixedCross",
     LINKED(LiEnvironmentCreateFixedCross,
            RKey<std::remove_pointer_t<RlEnvironmentMap *>, FreeEnvironmentDestroy>, KP<LtImage>,
            P<const double, 3>, R)},
    {"LiEnvironmentCreateFixedCube", nullptr},
    {"LiEnvironmentCreateSphere",
     LINKED(LiEnvironmentCreateSphere,
            RKey<std::remove_pointer_t<RlEnvironmentMap *>, FreeEnvironmentDestroy>, KP<LtImage>)},
    {"LiEnvironmentDestroy", LINKED(LiEnvironmentDestroy, RWord, KD<RlEnvironmentMap *>)},
    {"LiEnvironmentDetectMapType", LINKED(LiEnvironmentDetectMapType, RWord, KP<LtImage>)},
    {"LiEnvironmentGet", LINKED(LiEnvironmentGet, RLent<RlEnvironmentMap *>)},
    {"LiEnvironmentRenderCube",
     LINKED(LiEnvironmentRenderCube, RLent<RlEnvironmentMap *>, W<LtNat32>, P<const double, 3>)},
    {"LiEnvironmentSet", nullptr},
    {"LiAASampleGlobalEnvironment", LINKED(LiAASampleGlobalEnvironment, RNone, P<double, 3>, R)},
    {"LiEnvironmentSample", LINKED(LiEnvironmentSample, RNone, P<double, 3>, KP<RlEnvironmentMap *>,
                                   P<const double, 3>, P<const double, 3>, R)},
    {"LiSampleGlobalEnvironment",
     LINKED(LiSampleGlobalEnvironment, RNone, P<double, 3>, P<const double, 3>, R)},
    {"LiPixelPolygonAvailable", LINKED(LiPixelPolygonAvailable, RWord)},
    {"LiPixelPolygonGet", nullptr},
    {"LiPixelPrimitiveGet", nullptr},
    {"LiSurfaceCurvature", LINKED(LiSurfaceCurvature, RReal)},
    {"LiRectWaveIntegration", LINKED(LiRectWaveIntegration, RReal, R, R, R)},
    {"LiShaderListCreate", nullptr},
    {"LiShaderReferenceAppend", nullptr},
    {"LiShaderReferenceCopy",
     LINKED(LiShaderReferenceCopy,
            RKey<std::remove_pointer_t<LtShaderReference *>, FreeShaderReferenceDestroy>,
            KP<LtShaderReference *>, W<LtNat32>)},
    {"LiShaderReferenceCreate",
     LINKED(LiShaderReferenceCreate,
            RKey<std::remove_pointer_t<LtShaderReference *>, FreeShaderReferenceDestroy>, KP<LtShader>)},
    {"LiShaderReferenceDestroy",
     LINKED(ShaderReferenceDestroyAlone, RWord, KD<LtShaderReference *>, W<LtNat32>)},
    {"LiShaderReferenceRemove", nullptr},
    {"LiShadingEvalPatchColour", nullptr},
    {"LiShadingSTRange", LINKED(LiShadingSTRange, RWord, P<double, 4>)},
    {"LiShadingSTRangeExtended", LINKED(LiShadingSTRangeExtended, RWord, P<double, 4>, P<double, 4>)},
    {"LiSmoothStep", LINKED(LiSmoothStep, RReal, R, R, R)},
    {"LiEntryShader", nullptr},
    {"LiScanSampleMethod", LINKED(LiScanSampleMethod, RWord, KP<struct _LtPrimitive *>)},
    {"LiShaderEvaluateShadeableColour", nullptr},
    {"LiShaderLazyEvaluateShadeableColour", nullptr},
    {"LiTextureSpace2DCopy",
     LINKED(LiTextureSpace2DCopy, RKey<std::remove_pointer_t<LiTextureSpace2D *>, FreeTextureSpace2DDestroy>,
            KP<LiTextureSpace2D *>)},
    {"LiTextureSpace2DCreate",
     LINKED(LiTextureSpace2DCreate,
            RKey<std::remove_pointer_t<LiTextureSpace2D *>, FreeTextureSpace2DDestroy>)},
    {"LiTextureSpace2DDestroy", LINKED(LiTextureSpace2DDestroy, RWord, KD<LiTextureSpace2D *>)},
    {"LiTextureSpace2DFilter", LINKED(LiTextureSpace2DFilter, RWord, KP<LiTextureSpace2D *>)},
    {"LiTextureSpace2DGetArg", LINKED((PlainGet<LiTextureSpace2D, LiTextureSpace2DGetArg>), RWord,
                                      KP<LiTextureSpace2D *>, W<LtNat32>, P<LtData>)},
    {"LiTextureSpace2DReset", LINKED(LiTextureSpace2DReset, RWord, KP<LiTextureSpace2D *>)},
    {"LiTextureSpace2DSetArg", nullptr},
    {"LiTextureSpace2DTransform", nullptr},
    {"LiPatternCopy",
     LINKED(LiPatternCopy, RKey<std::remove_pointer_t<LiPattern *>, FreePatternDestroy>, KP<LiPattern *>)},
    {"LiPatternCreate",
     LINKED(LiPatternCreate, RKey<std::remove_pointer_t<LiPattern *>, FreePatternDestroy>)},
    {"LiPatternDestroy", LINKED(LiPatternDestroy, RWord, KD<LiPattern *>)},
    {"LiPatternGetArg",
     LINKED((PlainGet<LiPattern, LiPatternGetArg>), RWord, KP<LiPattern *>, W<LtNat32>, P<LtData>)},
    {"LiPatternReset", LINKED(LiPatternReset, RWord, KP<LiPattern *>)},
    {"LiPatternSampleArea", LINKED(LiPatternSampleArea, RWord, KP<LiPattern *>, P<double, 3>)},
    {"LiPatternSamplePoint", LINKED(LiPatternSamplePoint, RWord, KP<LiPattern *>, P<double, 3>)},
    {"LiPatternSetArg", nullptr},
    {"LiBumpCreate",
     LINKED(LiBumpCreate, RKey<std::remove_pointer_t<RlTexture *>, FreeBumpDestroy>, KP<LtImage>)},
    {"LiBumpDestroy", LINKED(LiBumpDestroy, RWord, KD<RlTexture *>)},
    {"LiBumpRead", LINKED(LiBumpRead, RLent<RlTexture *>, S)},
    {"LiBumpSampleArea", LINKED(LiBumpSampleArea, RWord, P<double, 3>, R, KP<RlTexture *>)},
    {"LiBumpSamplePoint", LINKED(LiBumpSamplePoint, RWord, P<double, 3>, R, KP<RlTexture *>)},
    {"LiBumpTileCreate", LINKED(LiBumpTileCreate, RKey<std::remove_pointer_t<RlTexture *>, FreeBumpDestroy>,
                                KP<LtImage>, W<LtInt32>, R)},
    {"LiBumpTileRead", LINKED(LiBumpTileRead, RLent<RlTexture *>, S, W<LtInt32>, R)},
    {"LiCalculateNormal2D", nullptr},
    {"LiCalculateNormal3D", nullptr},
    {"LiSplineColour", LINKED(LiSplineColour, RWord, P<double, 3>, R, W<LtInt32>, Knots<3>)},
    {"LiSplineFloat", LINKED(LiSplineFloat, RWord, P<double>, R, W<LtInt32>, Knots<1>)},
    {"LiSplinePoint", LINKED(LiSplinePoint, RWord, P<double, 3>, R, W<LtInt32>, Knots<3>)},
    {"LiShaderContextGetBi", ACCESSOR(LiShaderContextGetBi)},
    {"LiShaderContextGetBo", ACCESSOR(LiShaderContextGetBo)},
    {"LiShaderContextGetCb", ACCESSOR(LiShaderContextGetCb)},
    {"LiShaderContextGetCi", ACCESSOR(LiShaderContextGetCi)},
    {"LiShaderContextGetCo", ACCESSOR(LiShaderContextGetCo)},
    {"LiShaderContextGetE", ACCESSOR(LiShaderContextGetE)},
    {"LiShaderContextGetFheight", ACCESSOR(LiShaderContextGetFheight)},
    {"LiShaderContextGetFwidth", ACCESSOR(LiShaderContextGetFwidth)},
    {"LiShaderContextGetI", ACCESSOR(LiShaderContextGetI)},
    {"LiShaderContextGetN", ACCESSOR(LiShaderContextGetN)},
    {"LiShaderContextGetNg", ACCESSOR(LiShaderContextGetNg)},
    {"LiShaderContextGetP", ACCESSOR(LiShaderContextGetP)},
    {"LiShaderContextGetPw", ACCESSOR(LiShaderContextGetPw)},
    {"LiShaderContextGetTi", ACCESSOR(LiShaderContextGetTi)},
    {"LiShaderContextGetTo", ACCESSOR(LiShaderContextGetTo)},
    {"LiShaderContextGetalpha", ACCESSOR(LiShaderContextGetalpha)},
    {"LiShaderContextGetdPds", ACCESSOR(LiShaderContextGetdPds)},
    {"LiShaderContextGetdPdt", ACCESSOR(LiShaderContextGetdPdt)},
    {"LiShaderContextGetdPdu", ACCESSOR(LiShaderContextGetdPdu)},
    {"LiShaderContextGetdPdv", ACCESSOR(LiShaderContextGetdPdv)},
    {"LiShaderContextGetds", ACCESSOR(LiShaderContextGetds)},
    {"LiShaderContextGetdt", ACCESSOR(LiShaderContextGetdt)},
    {"LiShaderContextGetdu", ACCESSOR(LiShaderContextGetdu)},
    {"LiShaderContextGetdv", ACCESSOR(LiShaderContextGetdv)},
    {"LiShaderContextGetglob_kt", ACCESSOR(LiShaderContextGetglob_kt)},
    {"LiShaderContextGetinside_shadow", ACCESSOR(LiShaderContextGetinside_shadow)},
    {"LiShaderContextGetinside_solid", ACCESSOR(LiShaderContextGetinside_solid)},
    {"LiShaderContextGetkabs", ACCESSOR(LiShaderContextGetkabs)},
    {"LiShaderContextGetkgauss", ACCESSOR(LiShaderContextGetkgauss)},
    {"LiShaderContextGetkmax", ACCESSOR(LiShaderContextGetkmax)},
    {"LiShaderContextGetkmean", ACCESSOR(LiShaderContextGetkmean)},
    {"LiShaderContextGetkmin", ACCESSOR(LiShaderContextGetkmin)},
    {"LiShaderContextGetmodI", ACCESSOR(LiShaderContextGetmodI)},
    {"LiShaderContextGetphong_power", ACCESSOR(LiShaderContextGetphong_power)},
    {"LiShaderContextGetreverse", ACCESSOR(LiShaderContextGetreverse)},
    {"LiShaderContextGets", ACCESSOR(LiShaderContextGets)},
    {"LiShaderContextGetsample_type", ACCESSOR(LiShaderContextGetsample_type)},
    {"LiShaderContextGetspecular_power", ACCESSOR(LiShaderContextGetspecular_power)},
    {"LiShaderContextGett", ACCESSOR(LiShaderContextGett)},
    {"LiShaderContextGetu", ACCESSOR(LiShaderContextGetu)},
    {"LiShaderContextGetunitI", ACCESSOR(LiShaderContextGetunitI)},
    {"LiShaderContextGetv", ACCESSOR(LiShaderContextGetv)},
    {"LiShaderContextGetxf", ACCESSOR(LiShaderContextGetxf)},
    {"LiShaderContextGetxi", ACCESSOR(LiShaderContextGetxi)},
    {"LiShaderContextGetxp", ACCESSOR(LiShaderContextGetxp)},
    {"LiShaderContextGetxs", ACCESSOR(LiShaderContextGetxs)},
    {"LiShaderContextGetyf", ACCESSOR(LiShaderContextGetyf)},
    {"LiShaderContextGetyi", ACCESSOR(LiShaderContextGetyi)},
    {"LiShaderContextGetyp", ACCESSOR(LiShaderContextGetyp)},
    {"LiShaderContextGetys", ACCESSOR(LiShaderContextGetys)},
    {"LiShaderAddGlobal", LINKED(LiShaderAddGlobal, RWord, S)},
    {"LiShaderFindGlobalAddress", nullptr},
    {"LiShaderFindGlobalOffset", LINKED(LiShaderFindGlobalOffset, RWord, S)},
    {"LiShaderGetGlobals", LINKED(LiShaderGetGlobals, RLent<RlShaderGlobals *>)},
    {"LiShaderGlobalsReset", LINKED(LiShaderGlobalsReset, RWord)},
    {"LiShaderPopEnvironment", LINKED(LiShaderPopEnvironment, RWord)},
    {"LiShaderPushEnvironment", LINKED(LiShaderPushEnvironment, RWord)},
    {"LiPipelineBegin", LINKED(LiPipelineBegin, RNone, KP<RlShaderGlobals *>, P<double, 9>)},
    {"LiPipelineEnd", LINKED(PipelineEndCopy, RNone, KP<RlShaderGlobals *>, P<const double, 9>)},
    {"LiPipelineExecuteColour", LINKED(LiPipelineExecuteColour, RNone, KP<RlShaderGlobals *>)},
    {"LiPipelineExecuteDisplacement", LINKED(LiPipelineExecuteDisplacement, RNone, KP<RlShaderGlobals *>)},
    {"LiPipelineExecuteForeground", LINKED(LiPipelineExecuteForeground, RNone, KP<RlShaderGlobals *>)},
    {"LiPipelineExecuteMaterialTextureSpace",
     LINKED(LiPipelineExecuteMaterialTextureSpace, RNone, KP<RlShaderGlobals *>)},
    {"LiPipelineExecuteReflectance", LINKED(LiPipelineExecuteReflectance, RNone, KP<RlShaderGlobals *>)},
    {"LiPipelineExecuteTextureSpace", LINKED(LiPipelineExecuteTextureSpace, RNone, KP<RlShaderGlobals *>)},
    {"LiPipelineExecuteTransparency", LINKED(LiPipelineExecuteTransparency, RNone, KP<RlShaderGlobals *>)},
    {"LiPipelineGetVertexData", nullptr},
    {"LiPipelineHasTransparency", LINKED(LiPipelineHasTransparency, RWord, KP<RlShaderGlobals *>)},
    {"LiPipelineInitialiseTransparency",
     LINKED(LiPipelineInitialiseTransparency, RNone, KP<RlShaderGlobals *>)},
    {"LiPipelineSetVertexData", nullptr},
    {"LiApplyVertexShading", LINKED(LiApplyVertexShading, RLent<LtMaterial>, R)},
    {"LiEmptyPixelShade", LINKED(LiEmptyPixelShade, RWord, W<LtNat32>)},
    {"LiEyeRayShade", nullptr},
    {"LiEyeVertexShade", nullptr},
    {"LiPixelSaturationValue", LINKED(LiPixelSaturationValue, RWord, P<double, 3>)},
    {"LiRayShade", nullptr},
    {"LiShaderExecute", LINKED(LiShaderExecute, RWord, KP<LtShader>)},
    {"LiShadingDebugDump", LINKED(LiShadingDebugDump, RWord)},
    {"LiShadingInitialiseImage", LINKED(LiShadingInitialiseImage, RWord, W<LtInt32>)},
    {"LiShadingInitialisePolygon", nullptr},
    {"LiShadingInitialiseThread", LINKED(LiShadingInitialiseThread, RWord, W<LtInt32>)},
    {"LiShadingRequiresUVGlobals", LINKED(LiShadingRequiresUVGlobals, RWord, KP<_LtPrimitive *>)},
    {"LiShadingSetMethod", LINKED(LiShadingSetMethod, RWord, W<LtInt32>)},
    {"LiShadingTerminateImage", LINKED(LiShadingTerminateImage, RWord, W<LtInt32>)},
    {"LiShadingTerminateThread", LINKED(LiShadingTerminateThread, RWord, W<LtInt32>)},
    {"LiVertexShade", nullptr},
    {"LiBackgroundGet", LINKED(LiBackgroundGet, RLent<LtShader>)},
    {"LiBackgroundSet", nullptr},
    {"LiForegroundGet", LINKED(LiForegroundGet, RLent<LtShader>)},
    {"LiForegroundSet", nullptr},
    {"LiInverseToneShade", LINKED(LiInverseToneShade, RWord)},
    {"LiShaderEvaluateInverseTone",
     LINKED(LiShaderEvaluateInverseTone, RWord, KP<LtShadeContext>, P<double, 3>)},
    {"LiShaderEvaluateTone", LINKED(LiShaderEvaluateTone, RWord, KP<LtShadeContext>, P<double, 3>)},
    {"LiToneInverseListGet", LINKED(LiToneInverseListGet, RLent<RlGenericReference *>)},
    {"LiToneListAutoSetup", LINKED(LiToneListAutoSetup, RWord, KP<RlToneList *>)},
    {"LiToneListGet", LINKED(LiToneListGet, RLent<RlToneList *>)},
    {"LiToneListSet", LINKED(LiToneListSet, RWord, KP<RlToneList *>)},
    {"LiToneShade", LINKED(LiToneShade, RWord)},
    {"LiAmbientTerm", LINKED(LiAmbientTerm, RNone, P<double, 3>)},
    {"LiDiffuseTerm", LINKED(LiDiffuseTerm, RNone, P<double, 3>)},
    {"LiDiffuseTermWithNormal", LINKED(LiDiffuseTermWithNormal, RNone, P<double, 3>, P<const double, 3>)},
    {"LiGenericReflectanceTerm",
     LINKED(LiGenericReflectanceTerm, RNone, KP<RlReflectanceClass *>, P<double, 3>)},
    {"LiMicroFacetSchlick",
     LINKED(LiMicroFacetSchlick, RReal, P<const double, 3>, P<const double, 3>, P<const double, 3>, R)},
    {"LiPhongTerm", LINKED(LiPhongTerm, RNone, P<double, 3>, R)},
    {"LiRayTrace", LINKED(LiRayTrace, RWord, P<double, 3>, P<const double, 3>, P<const double, 3>, R)},
    {"LiRayTraceAlpha", LINKED(LiRayTraceAlpha, RWord, P<double, 3>, P<const double, 3>, P<const double, 3>)},
    {"LiRayTraceReflected",
     LINKED(LiRayTraceReflected, RWord, P<double, 3>, P<const double, 3>, P<const double, 3>, R)},
    {"LiRayTraceRefracted",
     LINKED(LiRayTraceRefracted, RWord, P<double, 3>, P<const double, 3>, P<const double, 3>, R)},
    {"LiShadowTerm", LINKED(LiShadowTerm, RNone, P<double, 3>, W<LtInt32>, R, W<LtNat32>)},
    {"LiSpecularDiffuseSchlickTerm",
     LINKED(LiSpecularDiffuseSchlickTerm, RNone, P<double, 3>, R, R, R, P<double, 3>, P<double, 3>)},
    {"LiSpecularFresnelTerm",
     LINKED(LiSpecularFresnelTerm, RNone, P<double, 3>, P<const double, 3>, P<const double, 3>, R)},
    {"LiSpecularSolidFresnelTerm", LINKED(LiSpecularSolidFresnelTerm, RNone, P<double, 3>, R, R)},
    {"LiSpecularSolidTerm", LINKED(LiSpecularSolidTerm, RNone, P<double, 3>, R, R)},
    {"LiSpecularTerm", LINKED(LiSpecularTerm, RNone, P<double, 3>, R)},
    {"LiSpecularTermWithNormal",
     LINKED(LiSpecularTermWithNormal, RNone, P<double, 3>, R, P<const double, 3>)},
    {"LiTranslucentTerm", LINKED(LiTranslucentTerm, RNone, P<double, 3>)},
    {"LiReflectanceClassCreate",
     LINKED(LiReflectanceClassCreate,
            RKey<std::remove_pointer_t<RlReflectanceClass *>, FreeReflectanceClassDestroy>, W<LtNat32>)},
    {"LiReflectanceClassDestroy", LINKED(LiReflectanceClassDestroy, RWord, KD<RlReflectanceClass *>)},
    {"LiReflectanceClassFindById",
     LINKED(LiReflectanceClassFindById, RLent<RlReflectanceClass *>, W<LtNat32>)},
    {"LiReflectanceClassGetData", nullptr},
    {"LiReflectanceClassGetId", LINKED(LiReflectanceClassGetId, RWord, KP<RlReflectanceClass *>)},
    {"LiReflectanceClassGetMethod", nullptr},
    {"LiReflectanceClassGetNextId", LINKED(LiReflectanceClassGetNextId, RWord, P<LtNat32>)},
    {"LiReflectanceClassSetData", nullptr},
    {"LiReflectanceClassSetMethod", nullptr},
    {"LiReflectanceClassThreadData", nullptr},
    {"LiEventHandlerCallBackGet", nullptr},
    {"LiEventHandlerCallBackSet", nullptr},
    {"LiEventHandlerCreate",
     LINKED(LiEventHandlerCreate, RKey<std::remove_pointer_t<RlEventHandler *>, FreeEventHandlerDestroy>)},
    {"LiEventHandlerDataGet", nullptr},
    {"LiEventHandlerDataSet", nullptr},
    {"LiEventHandlerDestroy", LINKED(LiEventHandlerDestroy, RWord, KD<RlEventHandler *>)},
    {"LiEventHandlerDestructorSet", nullptr},
    {"LiEventHandlerRegister", LINKED(LiEventHandlerRegister, RWord, KP<RlEventHandler *>)},
    {"LiEventHandlerUnregister", LINKED(LiEventHandlerUnregister, RWord, KP<RlEventHandler *>)},
    {"LiEventSignal", nullptr},
    {"LiMaterialCompare", nullptr},
    {"LiMaterialCopy",
     LINKED(LiMaterialCopy, RKey<std::remove_pointer_t<LtMaterial>, FreeMaterialDestroy>, KP<LtMaterial>)},
    {"LiMaterialCreate",
     LINKED(LiMaterialCreate, RKey<std::remove_pointer_t<LtMaterial>, FreeMaterialDestroy>)},
    {"LiMaterialDecrementReferenceCount", nullptr},
    {"LiMaterialDestroy", LINKED(LiMaterialDestroy, RWord, KD<LtMaterial>)},
    {"LiMaterialDiffuseReflectance", LINKED(LiMaterialDiffuseReflectance, RReal, KP<LtMaterial>)},
    {"LiMaterialGetAverageColour", LINKED(LiMaterialGetAverageColour, RWord, KP<LtMaterial>, P<double, 3>)},
    {"LiMaterialGetGenericPtr", nullptr},
    {"LiMaterialGetId", LINKED(LiMaterialGetId, RWord, KP<LtMaterial>)},
    {"LiMaterialGetName", nullptr},
    {"LiMaterialGetShader", LINKED(LiMaterialGetShader, RLent<LtShader>, KP<LtMaterial>, W<LtNat32>)},
    {"LiMaterialGetTextureSpace", LINKED(LiMaterialGetTextureSpace, RLent<LtShader>, KP<LtMaterial>)},
    {"LiMaterialIncrementReferenceCount", nullptr},
    {"LiMaterialIsOpaque", LINKED(LiMaterialIsOpaque, RWord, KP<LtMaterial>)},
    {"LiMaterialReset", LINKED(LiMaterialReset, RWord, KP<LtMaterial>)},
    {"LiMaterialSetColour", LINKED(LiMaterialSetColour, RWord, KP<LtMaterial>, P<const double, 3>)},
    {"LiMaterialSetGenericPtr", nullptr},
    {"LiMaterialSetId", LINKED(LiMaterialSetId, RWord, KP<LtMaterial>, W<LtNat32>)},
    {"LiMaterialSetShader", LINKED(LiMaterialSetShader, RWord, KP<LtMaterial>, KP<LtShader>)},
    {"LiMaterialSetShaderByPrototype",
     LINKED(LiMaterialSetShaderByPrototype, RWord, KP<LtMaterial>, W<LtNat32>, S)},
    {"LiMaterialSetTextureSpace", nullptr},
    {"LiMaterialSpecularTransmission", LINKED(LiMaterialSpecularTransmission, RReal, KP<LtMaterial>)},
    {"LiMaterialSupportsPatchProps", LINKED(LiMaterialSupportsPatchProps, RWord, KP<LtMaterial>)},
    {"LiPrimitiveGetMaterial", LINKED(LiPrimitiveGetMaterial, RLent<LtMaterial>, KP<_LtPrimitive *>)},
    {"LiPrimitiveGetTextureSpace", LINKED(LiPrimitiveGetTextureSpace, RLent<LtShader>, KP<_LtPrimitive *>)},
    {"LiPrimitiveSetMaterial", nullptr},
    {"LiPrimitiveSetTextureSpace", nullptr},
    {"LiModelStateAddClass", nullptr},
    {"LiModelStateClassAddObject", nullptr},
    {"LiModelStateClassCreate", LINKED(LiModelStateClassCreate, RWord, W<LtNat32>)},
    {"LiModelStateClassCreateInstance",
     LINKED(LiModelStateClassCreateInstance, RLent<LtModelStateClass>, KP<LtModelState>, W<LtNat32>)},
    {"LiModelStateClassDestroy", LINKED(LiModelStateClassDestroy, RWord, W<LtNat32>)},
    {"LiModelStateClassDestroyInstance", nullptr},
    {"LiModelStateClassGetCallBack", nullptr},
    {"LiModelStateClassGetFirstObject",
     LINKED(LiModelStateClassGetFirstObject, RLent<LtModelStateObject>, KP<LtModelStateClass>)},
    {"LiModelStateClassGetId", LINKED(LiModelStateClassGetId, RWord, KP<LtModelStateClass>)},
    {"LiModelStateClassGetInstanceId", LINKED(LiModelStateClassGetInstanceId, RWord, KP<LtModelStateClass>)},
    {"LiModelStateClassGetNextObject", LINKED(LiModelStateClassGetNextObject, RLent<LtModelStateObject>,
                                              KP<LtModelStateClass>, KP<LtModelStateObject>)},
    {"LiModelStateClassGetObject",
     LINKED(LiModelStateClassGetObject, RLent<LtModelStateObject>, KP<LtModelStateClass>, W<LtNat32>)},
    {"LiModelStateClassGetObjectSize", LINKED(LiModelStateClassGetObjectSize, RWord, W<LtNat32>)},
    {"LiModelStateClassRemoveObject", nullptr},
    {"LiModelStateClassSetCallBack", nullptr},
    {"LiModelStateClassSetId", LINKED(LiModelStateClassSetId, RWord, KP<LtModelStateClass>, W<LtNat32>)},
    {"LiModelStateClassSetInstanceId",
     LINKED(LiModelStateClassSetInstanceId, RWord, KP<LtModelStateClass>, W<LtNat32>)},
    {"LiModelStateClassSetObjectSize", LINKED(LiModelStateClassSetObjectSize, RNone, W<LtNat32>, W<LtNat32>)},
    {"LiModelStateCompare", nullptr},
    {"LiModelStateCreate",
     LINKED(LiModelStateCreate, RKey<std::remove_pointer_t<LtModelState>, FreeModelStateDestroy>)},
    {"LiModelStateDestroy", LINKED(LiModelStateDestroy, RWord, KD<LtModelState>)},
    {"LiModelStateEnquire", nullptr},
    {"LiModelStateGetCallBack", nullptr},
    {"LiModelStateGetClass",
     LINKED(LiModelStateGetClass, RLent<LtModelStateClass>, KP<LtModelState>, W<LtNat32>)},
    {"LiModelStateGetFirstClass",
     LINKED(LiModelStateGetFirstClass, RLent<LtModelStateClass>, KP<LtModelState>)},
    {"LiModelStateGetId", LINKED(LiModelStateGetId, RWord, KP<LtModelState>)},
    {"LiModelStateGetNextClass",
     LINKED(LiModelStateGetNextClass, RLent<LtModelStateClass>, KP<LtModelState>, KP<LtModelStateClass>)},
    {"LiModelStateMemory", LINKED(LiModelStateMemory, RWord, KP<LtModelState>)},
    {"LiModelStateObjectCreateInstance",
     LINKED(LiModelStateObjectCreateInstance, RLent<LtModelStateObject>, KP<LtModelStateClass>, W<LtNat32>)},
    {"LiModelStateObjectDestroyInstance", nullptr},
    {"LiModelStateObjectGetCallBack", nullptr},
    {"LiModelStateObjectGetClassId", LINKED(LiModelStateObjectGetClassId, RWord, KP<LtModelStateObject>)},
    {"LiModelStateObjectGetId", LINKED(LiModelStateObjectGetId, RWord, KP<LtModelStateObject>)},
    {"LiModelStateObjectGetItem", nullptr},
    {"LiModelStateObjectSetCallBack", nullptr},
    {"LiModelStateObjectSetClassId",
     LINKED(LiModelStateObjectSetClassId, RWord, KP<LtModelStateObject>, W<LtNat32>)},
    {"LiModelStateObjectSetId", LINKED(LiModelStateObjectSetId, RWord, KP<LtModelStateObject>, W<LtNat32>)},
    {"LiModelStateObjectSetItem", nullptr},
    {"LiModelStateRemoveClass", nullptr},
    {"LiModelStateSetCallBack", nullptr},
    {"LiModelStateSetId", LINKED(LiModelStateSetId, RWord, KP<LtModelState>, W<LtNat32>)},
    {"LiModelStateStore", nullptr},
    {"LiModelStateUpdate", nullptr},
    {"LiDataDictionaryAdd", nullptr},
    {"LiDataDictionaryDestroy", LINKED(LiDataDictionaryDestroy, RNone, KD<RlDataDictionary *>)},
    {"LiDataDictionaryFindDefinition", nullptr},
    {"LiDataDictionaryFindHistory", nullptr},
    {"LiDataDictionaryGet", LINKED(LiDataDictionaryGet, RLent<RlDataDictionary *>, W<LtNat32>)},
    {"LiLightAliasCreate",
     LINKED(LiLightAliasCreate, RKey<std::remove_pointer_t<LtGenericLight>, FreeLightAliasDestroy>,
            KP<LtGenericLight>)},
    {"LiLightAliasDestroy", LINKED(LiLightAliasDestroy, RNone, KD<LtGenericLight>)},
    {"LiLightAliasGetLight", LINKED(LiLightAliasGetLight, RLent<LtGenericLight>, KP<LtShader>)},
    {"LiLightContextCreate", LINKED(LightContextCreateOwned, RWord, KP<LtGenericLight>,
                                    KeyOut<LtLightContext, FreeLightContextDestroy>)},
    {"LiLightContextDestroy", LINKED(LiLightContextDestroy, RLent<LtLightContext>, KD<LtLightContext>)},
    {"LiLightContextFill", LINKED(LiLightContextFill, RWord, KP<LtGenericLight>, W<LtNat32>, W<LtNat32>,
                                  P<const double, 3>, P<const double, 3>, W<LtNat32>, KP<LtLightContext>)},
    {"LiLightEvaluatePower", LINKED(LiLightEvaluatePower, RWord, KP<LtShader>, P<double, 3>, P<LtNat32>)},
    {"LiLightExtendedFallOff",
     LINKED(LiLightExtendedFallOff, RReal, W<LtNat32>, Optional<const double, 2>, R, R)},
    {"LiLightExtendedInverseFallOff",
     LINKED(LiLightExtendedInverseFallOff, RReal, W<LtNat32>, Optional<const double, 2>, R)},
    {"LiLightFallOff", LINKED(LiLightFallOff, RReal, W<LtNat32>, None<>, R, R)},
    {"LiLightGenericLightCreate",
     LINKED(LiLightGenericLightCreate,
            RKey<std::remove_pointer_t<LtGenericLight>, FreeLightGenericLightDestroy>, W<LtNat32>,
            W<LtNat32>)},
    {"LiLightGenericLightDestroy",
     LINKED(LiLightGenericLightDestroy, RLent<LtGenericLight>, KD<LtGenericLight>)},
    {"LiLightGenericLightInitialise", LINKED(LiLightGenericLightInitialise, RWord, KP<LtGenericLight>)},
    {"LiLightGetFallOffData", nullptr},
    {"LiLightGetMethod", nullptr},
    {"LiLightGetPrimitive", nullptr},
    {"LiLightGroupAddLights",
     LINKED(LiLightGroupAddLights, RWord, KP<LtLightGroup>, KP<LtShaderReference *>)},
    {"LiLightGroupCopy",
     LINKED(LiLightGroupCopy, RKey<std::remove_pointer_t<LtLightGroup>, FreeLightGroupDestroy>,
            KP<LtLightGroup>)},
    {"LiLightGroupCreate",
     LINKED(LiLightGroupCreate, RKey<std::remove_pointer_t<LtLightGroup>, FreeLightGroupDestroy>)},
    {"LiLightGroupDestroy", LINKED(LiLightGroupDestroy, RWord, KD<LtLightGroup>)},
    {"LiLightGroupGetArg", LINKED((PlainGet<std::remove_pointer_t<LtLightGroup>, LiLightGroupGetArg>), RWord,
                                  KP<LtLightGroup>, W<LtNat32>, P<LtData>)},
    {"LiLightGroupGetId", LINKED(LiLightGroupGetId, RWord, KP<LtLightGroup>)},
    {"LiLightGroupGetLights", LINKED(LiLightGroupGetLights, RLent<LtShaderReference *>, KP<LtLightGroup>)},
    {"LiLightGroupListGet", nullptr},
    {"LiLightGroupListSet", nullptr},
    {"LiLightGroupReferenceAppend", nullptr},
    {"LiLightGroupReferenceCopy",
     LINKED(LiLightGroupReferenceCopy,
            RKey<std::remove_pointer_t<LtLightGroupReference *>, FreeLightGroupReferenceDestroy>,
            KP<LtLightGroupReference *>, W<LtNat32>)},
    {"LiLightGroupReferenceCreate",
     LINKED(LiLightGroupReferenceCreate,
            RKey<std::remove_pointer_t<LtLightGroupReference *>, FreeLightGroupReferenceDestroy>,
            KP<LtLightGroup>)},
    {"LiLightGroupReferenceDestroy", LINKED(LightGroupReferenceDestroyAlone, RLent<LtLightGroupReference *>,
                                            KD<LtLightGroupReference *>, W<LtNat32>)},
    {"LiLightGroupReferenceListCreate", nullptr},
    {"LiLightGroupReferenceRemove", nullptr},
    {"LiLightGroupSetArg", nullptr},
    {"LiLightGroupSetId", LINKED(LiLightGroupSetId, RWord, KP<LtLightGroup>, W<LtNat32>)},
    {"LiLightInverseFallOff", LINKED(LiLightInverseFallOff, RReal, W<LtNat32>, None<>, R)},
    {"LiLightSampleCopy",
     LINKED(LiLightSampleCopy, RKey<std::remove_pointer_t<LtLightSample>, FreeLightSampleDestroy>,
            KP<LtLightSample>)},
    {"LiLightSampleCreate",
     LINKED(LiLightSampleCreate, RKey<std::remove_pointer_t<LtLightSample>, FreeLightSampleDestroy>)},
    {"LiLightSampleDestroy", LINKED(LiLightSampleDestroy, RWord, KD<LtLightSample>)},
    {"LiLightSampleListCreate", nullptr},
    {"LiLightSampleReferenceAppend", nullptr},
    {"LiLightSampleReferenceCreate",
     LINKED(LiLightSampleReferenceCreate,
            RKey<std::remove_pointer_t<RlGenericReference *>, FreeLightSampleReferenceDestroy>,
            KP<LtLightSample>)},
    {"LiLightSampleReferenceDestroy",
     LINKED(LightSampleReferenceDestroyAlone, RWord, KD<RlGenericReference *>, W<LtNat32>)},
    {"LiLightSampleReferenceRemove", nullptr},
    {"LiLightSampleVisibleAppend", nullptr},
    {"LiLightSampleVisibleListCreate", nullptr},
    {"LiLightSampleVisibleRemove", nullptr},
    {"LiLightSetFallOffData", nullptr},
    {"LiLightSetMethod", nullptr},
    {"LiMaterialPluginLightAttach",
     LINKED(LiMaterialPluginLightAttach, RWord, KP<LtMaterial>, KP<RlPluginLight *>, W<LtNat32>)},
    {"LiMaterialPluginLightDetach",
     LINKED(LiMaterialPluginLightDetach, RWord, KP<LtMaterial>, KP<RlPluginLight *>, W<LtNat32>)},
    {"LiMaterialPluginLightGetData", nullptr},
    {"LiMaterialPluginLightIsAttached",
     LINKED(LiMaterialPluginLightIsAttached, RWord, KP<LtMaterial>, KP<RlPluginLight *>, P<LtNat32>)},
    {"LiMaterialPluginLightListGet", nullptr},
    {"LiMaterialPluginLightSetData", nullptr},
    {"LiPluginLightListCopy",
     LINKED(LiPluginLightListCopy,
            RKey<std::remove_pointer_t<RlPluginLightReference *>, FreePluginLightListDestroy>,
            KP<RlPluginLightReference *>)},
    {"LiPluginLightListDestroy",
     LINKED(PluginLightListDestroyAlone, RWord, KD<RlPluginLightReference *>, W<LtNat32>)},
    {"LiPluginLightListRemove", nullptr},
    {"LiPluginLightReferenceAppend", nullptr},
    {"LiPluginLightReferenceCopy",
     LINKED(LiPluginLightReferenceCopy,
            RKey<std::remove_pointer_t<RlPluginLightReference *>, FreePluginLightReferenceDestroy>,
            KP<RlPluginLightReference *>)},
    {"LiPluginLightReferenceCreate",
     LINKED(LiPluginLightReferenceCreate,
            RKey<std::remove_pointer_t<RlPluginLightReference *>, FreePluginLightReferenceDestroy>,
            KP<RlPluginLight *>)},
    {"LiPluginLightReferenceDestroy",
     LINKED(PluginLightReferenceDestroyAlone, RWord, KD<RlPluginLightReference *>, W<LtNat32>)},
    {"LiPluginLightReferenceRemove", nullptr},
    {"LiShadingPluginLightCallBackGet", nullptr},
    {"LiShadingPluginLightCallBackSet", nullptr},
    {"LiShadingPluginLightCreate",
     LINKED(LiShadingPluginLightCreate,
            RKey<std::remove_pointer_t<RlPluginLight *>, FreeShadingPluginLightDestroy>)},
    {"LiShadingPluginLightDestroy", LINKED(LiShadingPluginLightDestroy, RWord, KD<RlPluginLight *>)},
    {"LiShadingPluginLightGetData", nullptr},
    {"LiShadingPluginLightIsRegistered",
     LINKED(LiShadingPluginLightIsRegistered, RWord, KP<RlPluginLight *>, P<LtNat32>)},
    {"LiShadingPluginLightListGet", nullptr},
    {"LiShadingPluginLightListSet", nullptr},
    {"LiShadingPluginLightRegister", LINKED(LiShadingPluginLightRegister, RWord, KP<RlPluginLight *>)},
    {"LiShadingPluginLightRegisterAsFirst",
     LINKED(LiShadingPluginLightRegisterAsFirst, RWord, KP<RlPluginLight *>)},
    {"LiShadingPluginLightSetData", nullptr},
    {"LiShadingPluginLightUnregister", LINKED(LiShadingPluginLightUnregister, RWord, KP<RlPluginLight *>)},
};

// Stops the build when a row is lost or added by accident. The count cannot notice two rows that
// changed places, and the first place matters: RlShaderApiBindingsRegister asks the interpreter
// for the first row's name to see whether the table is already there. A new row needs this number
// raised, and a new row with the result RNone also needs its name in kAnswersNothing.
static_assert(std::size(kBindings) == 642);

// The functions byte code calls as answering nothing, in byte order: the
// machine pushes no value after them, so a verified module's stack depth
// holds whatever the function returns in C.
constexpr std::string_view kAnswersNothing[] = {
    "LiAAEnvironmentSample",
    "LiAASampleGlobalEnvironment",
    "LiAmbientTerm",
    "LiCalculateNormal2D",
    "LiCalculateNormal3D",
    "LiClampNormal",
    "LiDataDictionaryDestroy",
    "LiDiffuseTerm",
    "LiDiffuseTermWithNormal",
    "LiEnvironmentSample",
    "LiFresnelReflect",
    "LiGenericReflectanceTerm",
    "LiLightAliasDestroy",
    "LiModelStateClassSetObjectSize",
    "LiPhongTerm",
    "LiPipelineBegin",
    "LiPipelineEnd",
    "LiPipelineExecuteColour",
    "LiPipelineExecuteDisplacement",
    "LiPipelineExecuteForeground",
    "LiPipelineExecuteMaterialTextureSpace",
    "LiPipelineExecuteReflectance",
    "LiPipelineExecuteTextureSpace",
    "LiPipelineExecuteTransparency",
    "LiPipelineInitialiseTransparency",
    "LiPipelineSetVertexData",
    "LiReflect",
    "LiReverseNormals",
    "LiSampleGlobalEnvironment",
    "LiShadingPluginLightListSet",
    "LiShadowTerm",
    "LiSpecularDiffuseSchlickTerm",
    "LiSpecularFresnelTerm",
    "LiSpecularSolidFresnelTerm",
    "LiSpecularSolidTerm",
    "LiSpecularTerm",
    "LiSpecularTermWithNormal",
    "LiTranslucentTerm",
};

// The 38 names are the 34 rows whose result is RNone and four rows without a stub:
// LiCalculateNormal2D, LiCalculateNormal3D, LiPipelineSetVertexData and
// LiShadingPluginLightListSet. Those four are listed because byte code still calls them as
// answering nothing, even though the call is refused. The assert guards the count only; the order,
// on which the search below depends, has to be kept by hand.
static_assert(std::size(kAnswersNothing) == 38);

// Decides by name and not by the row's stub, since a stub is a plain function pointer that no
// longer tells its result kind and a refused row has none of its own.
bool AnswersNothing(const char *name)
{
    // Binary search needs the list in the order string_view compares, byte by byte with capitals
    // before small letters, so LiAASampleGlobalEnvironment stands before LiAmbientTerm. A name put
    // in the wrong place can be missed, and it would then be registered as a function with a
    // result. The match is on the whole name: LiDiffuseTerm does not stand for
    // LiDiffuseTermWithNormal, which has its own entry.
    return std::binary_search(std::begin(kAnswersNothing), std::end(kAnswersNothing), std::string_view(name));
}

} // namespace

// Registers the table unless there is no interpreter or it already knows
// "LiAAEnvironmentSample"; a name outside the kit's allow-list gets the
// refusing stub whatever its row holds. Every row is registered, a failing
// one included, and the statuses are ORed.
LI_EXPORT LtStatus RlShaderApiBindingsRegister(void)
{
    // The kit hands out callbacks without their types, so these two typedefs are all that gives
    // the calls below their form. They have to agree with the interpreter's functions, because the
    // casts check nothing.
    typedef LtStatus (*Register)(const char *name, RlVmStub stub);
    // Answers the stub registered under a name, or null when the name is unknown; only that
    // difference is used here.
    typedef RlVmStub (*LookUp)(const char *name);
    // Built on the first call and kept for the life of the process, so later calls use the same
    // rows and pointers into them stay valid. Filtering leaves the names in place and changes only
    // what they reach, so the first row is still the probe. It is also built when there turns out
    // to be no interpreter.
    static const std::vector<RlVmTableRow> rows = RlVmAllowedTable(kBindings, std::size(kBindings));
    auto reg = reinterpret_cast<Register>(LiCallBackGet(0x9A0014));
    // A missing interpreter is no error: the shading module can start without byte code support,
    // and 0 says that nothing went wrong.
    if (!reg)
        return 0;
    // Looked up separately because the interpreter might offer registration without a search.
    // Without a search the table is registered again on each call.
    auto find = reinterpret_cast<LookUp>(LiCallBackGet(0x9A0016));
    // One name speaks for the whole table. If the first row is known, all rows are taken as
    // registered and the call ends with 0, which keeps a second start from registering 642 names
    // twice. It also means that a first attempt in which only later rows failed is not repeated.
    if (find && find(rows[0].name))
        return 0;
    // Starts at 0, so the answer is 0 only when each row was registered without trouble.
    LtStatus status = 0;
    // Goes in table order, so the probe is registered first.
    for (const RlVmTableRow &row : rows) {
        // Rows without a stub are registered too, with the common refusing one. A module that
        // merely names such a function can still be loaded, and the refusal comes when it makes
        // the call.
        RlVmStub stub = row.stub ? row.stub : RlVmRefuse;
        // A procedure goes to the machine with its kind; when that machine
        // is not the one running, through the callback like the others.
        LtStatus rowStatus = 1;
        // rowStatus starts at 1, meaning not registered yet, so a function that answers a value
        // skips this step and goes straight to the callback below. For a procedure the result kind
        // None has to travel with the stub, which the callback's two parameters have no room for.
        if (AnswersNothing(row.name))
            rowStatus = RlVmNativeRegisterKind(row.name, stub, RlVmResultKind::None);
        // Reached by functions with a result and by procedures the direct registration turned
        // down. If the direct way succeeded, the callback is left out, since a second registration
        // would come without the kind None.
        if (rowStatus != 0)
            rowStatus = reg(row.name, stub);
        // A failing row does not stop the loop, so one bad name costs only itself. The bits of
        // several failures mix, 1 and 2 giving 3, so the answer can be tested for zero but does
        // not name a particular error.
        status |= rowStatus;
    }
    // Holds the last word on each row: a procedure that failed directly but went through by the
    // callback adds only the callback's 0.
    return status;
}

// Hands out the table as it is written above, not the filtered rows that are registered. A caller
// meets null stubs in it, and names outside the allow-list still show their real stubs, so it
// shows what is linked and not what a program may call. count has to point to a variable, as it is
// written without a test.
const RlVmTableRow *RlShaderApiBindingsTable(size_t *count)
{
    *count = std::size(kBindings);
    // The array is constant and lives as long as the process, so the caller may keep the pointer
    // and has nothing to free.
    return kBindings;
}
