// The verifier of loaded code: every path through a function is walked
// once, carrying the value-stack depth and the call being filled, so that
// code whose stack or calls could go wrong on some path is refused when it
// is loaded instead of faulting half-way through a run.
//
// A slot's state is fixed by the first path that reaches it; every later
// path must arrive with the same state. That makes the walk linear in the
// number of slots, and it is what any code a compiler emits satisfies:
// the depth at a join does not depend on the path taken to it.
#include "livm.h"

#include <string>
#include <vector>

RlVmStackEffect RlVmStackEffectOf(uint32_t op)
{
    switch (op) {
    case 7 ... 26: // JumpIfTrue, JumpIfFalse: pop the test
    case 115:
    case 379:
    case 463 ... 472:
    case 485 ... 494:
        return {1, 0};
    case 27 ... 86: // two-operand branches keep both
    case 114:
    case 176 ... 185:
    case 381:
        return {2, 2};
    case 90 ... 92:
    case 146 ... 175:
    case 224 ... 233:
    case 239 ... 246:
    case 251 ... 258:
    case 263 ... 265:
    case 270 ... 273:
    case 278 ... 290:
    case 296 ... 297:
    case 299 ... 300:
    case 302 ... 310:
    case 314 ... 316:
    case 378:
    case 382:
    case 387 ... 389:
    case 391 ... 399:
    case 401 ... 408:
    case 410 ... 417:
    case 419 ... 445:
    case 462:
    case 496:
    case 502:
    case 508 ... 517:
    case 523 ... 530:
    case 535 ... 536:
    case 540 ... 545:
    case 547:
    case 553 ... 556:
    case 565 ... 566:
    case 577:
        return {1, 1};
    case 96 ... 98: // pushes without reading
    case 117 ... 145:
    case 377:
    case 450:
    case 452:
    case 495:
    case 504 ... 507:
    case 518 ... 522:
    case 531 ... 534:
    case 539:
    case 546:
    case 548:
    case 583 ... 584:
        return {0, 1};
    case 113:
        return {1, 2};
    case 186 ... 195:
    case 380:
    case 383:
    case 385:
        return {3, 3};
    case 196 ... 216:
    case 247 ... 250:
    case 259 ... 262:
    case 266 ... 269:
    case 274 ... 277:
    case 291 ... 295:
    case 298:
    case 301:
    case 311 ... 313:
    case 317 ... 346:
    case 384:
    case 390:
    case 400:
    case 409:
    case 418:
    case 473:
    case 497 ... 501:
    case 503:
    case 537 ... 538:
    case 549 ... 552:
    case 561 ... 563:
    case 573 ... 576:
    case 578 ... 582:
        return {2, 1};
    case 386:
        return {2, 2};
    case 217 ... 223:
    case 557 ... 560:
    case 564: // scales the three doubles at S by T, then pops both
    case 569 ... 572:
        return {2, 0};
    case 234 ... 238:
    case 567 ... 568:
        return {1, 0};
    case 347 ... 376: // the Test forms keep S and T and push the answer
        return {2, 3};
    default: // nothing on the stack: no-ops, notes, jumps, counters, calls' bookkeeping
        return {0, 0};
    }
}

namespace
{

// A call begun and not yet made: which function, how many argument bytes
// it reserved and how many are filled (kUnknown after ArgBlockTop, whose
// width is a value of the run; Call checks that one as it runs).
struct Pending
{
    static constexpr uint32_t kUnknown = 0xFFFFFFFFu;
    bool active = false;
    uint32_t function = 0;
    uint32_t bytes = 0;
    uint32_t filled = 0;
    bool operator==(const Pending &) const = default;
};

struct State
{
    int64_t depth = -1; // -1: not reached yet
    Pending pending;
};

// Bytes an argument instruction appends to the call being filled.
uint32_t ArgumentWidth(const RlVmInstruction &s)
{
    static constexpr uint8_t consts[8] = {1, 2, 4, 1, 2, 4, 8, 8};
    static constexpr uint8_t pops[10] = {1, 2, 4, 1, 2, 4, 8, 8, 8, 4};
    if (s.opcode >= 454 && s.opcode <= 461)
        return consts[s.opcode - 454];
    if (s.opcode >= 463 && s.opcode <= 472)
        return pops[s.opcode - 463];
    if (s.opcode == 462)
        return static_cast<uint32_t>(s.a);
    return Pending::kUnknown; // 473
}

bool IsBranch(uint32_t op)
{
    return (op >= 7 && op <= 86) || (op >= 99 && op <= 110);
}

class FunctionWalk
{
public:
    FunctionWalk(const RlVmModule &module, uint32_t index, const std::vector<int> &returnsValue,
                 RlVmError &error)
        : m_module(module), m_fn(module.functions[index]), m_index(index), m_returnsValue(returnsValue),
          m_error(error), m_states(m_fn.code.size())
    {}

    bool Run()
    {
        if (m_fn.code.empty())
            return true;
        if (!Reach(0, 0, State{0, {}}))
            return false;
        while (!m_work.empty()) {
            uint32_t at = m_work.back();
            m_work.pop_back();
            if (!Step(at))
                return false;
        }
        return true;
    }

private:
    bool Fail(uint32_t at, const std::string &why)
    {
        m_error.text = "function " + std::to_string(m_index) + " slot " + std::to_string(at) + ": " + why;
        return false;
    }

    // Carries state from slot from into slot to.
    bool Reach(uint32_t from, int64_t to, const State &state)
    {
        if (to < 0 || to >= static_cast<int64_t>(m_states.size()))
            return Fail(from, "runs past the end of the function");
        State &there = m_states[static_cast<size_t>(to)];
        if (there.depth < 0) {
            there = state;
            m_work.push_back(static_cast<uint32_t>(to));
            return true;
        }
        if (there.depth != state.depth)
            return Fail(static_cast<uint32_t>(to), "stack depth " + std::to_string(state.depth) +
                                                       " from slot " + std::to_string(from) + ", " +
                                                       std::to_string(there.depth) + " along another path");
        if (!(there.pending == state.pending))
            return Fail(static_cast<uint32_t>(to), "call being filled differs along two paths");
        return true;
    }

    bool Step(uint32_t at)
    {
        const RlVmInstruction &s = m_fn.code[at];
        const uint32_t op = s.opcode;
        State state = m_states[at];
        uint32_t pops = 0, pushes = 0;
        switch (op) {
        case 111: // Return
            if (s.a != 0 && state.depth < 1)
                return Fail(at, "stack depth 0 below the 1 it pops");
            return true;
        case 112: // Stop
            return true;
        case 116:
            pops = static_cast<uint32_t>(s.a);
            break;
        case 453:
            if (state.pending.active)
                return Fail(at, "call begun while another is being filled");
            state.pending = {true, static_cast<uint32_t>(s.b), static_cast<uint32_t>(s.a), 0};
            break;
        case 474: {
            const Pending &p = state.pending;
            if (!p.active)
                return Fail(at, "call without a call begun");
            if (p.filled != Pending::kUnknown && p.filled != p.bytes)
                return Fail(at, "arguments fill " + std::to_string(p.filled) + " of the call's " +
                                    std::to_string(p.bytes) + " bytes");
            pushes = p.function < m_returnsValue.size() && m_returnsValue[p.function] == 1 ? 1 : 0;
            state.pending = Pending{};
            break;
        }
        case 475:
            pushes = s.a >= 0 && static_cast<size_t>(s.a) < m_module.nativeKinds.size() &&
                             m_module.nativeKinds[static_cast<size_t>(s.a)] == RlVmResultKind::None
                         ? 0
                         : 1;
            break;
        default: {
            RlVmStackEffect effect = RlVmStackEffectOf(op);
            pops = effect.pops;
            pushes = effect.pushes;
            break;
        }
        }
        if (op >= 454 && op <= 473) {
            Pending &p = state.pending;
            if (!p.active)
                return Fail(at, "argument without a call begun");
            uint32_t width = ArgumentWidth(s);
            if (width == Pending::kUnknown || p.filled == Pending::kUnknown)
                p.filled = Pending::kUnknown;
            else if (width > p.bytes - p.filled)
                return Fail(at, "arguments pass the call's " + std::to_string(p.bytes) + " bytes");
            else
                p.filled += width;
        }
        if (state.depth < pops)
            return Fail(at, "stack depth " + std::to_string(state.depth) + " below the " +
                                std::to_string(pops) + " it pops");
        state.depth += static_cast<int64_t>(pushes) - static_cast<int64_t>(pops);
        if (state.depth > m_fn.maxDepth)
            return Fail(at, "stack depth " + std::to_string(state.depth) + " passes the declared " +
                                std::to_string(m_fn.maxDepth));

        // Where control goes next.
        if (op == 4 || op == 5)
            return Reach(at, int64_t(at) + s.a, state);
        if (op == 6)
            return Reach(at, static_cast<uint32_t>(s.a), state);
        if (op == 496) {
            const std::vector<uint32_t> &words = m_fn.switches[static_cast<size_t>(s.a)];
            for (size_t w = 0; w < words.size(); w += 2)
                if (!Reach(at, int64_t(at) + static_cast<int32_t>(words[w]), state))
                    return false;
            return true;
        }
        if (IsBranch(op)) {
            int32_t offset = op >= 99 ? s.b : s.a;
            if (!Reach(at, int64_t(at) + offset, state))
                return false;
        }
        return Reach(at, int64_t(at) + 1, state);
    }

    const RlVmModule &m_module;
    const RlVmFunction &m_fn;
    uint32_t m_index;
    const std::vector<int> &m_returnsValue;
    RlVmError &m_error;
    std::vector<State> m_states;
    std::vector<uint32_t> m_work;
};

} // namespace

bool RlVmModuleVerify(const RlVmModule &module, RlVmError &error)
{
    // Whether a call of each function leaves a value on its caller's stack:
    // every Return of it must agree (-1: it never returns).
    std::vector<int> returnsValue(module.functions.size(), -1);
    for (size_t f = 0; f < module.functions.size(); ++f) {
        const RlVmFunction &fn = module.functions[f];
        for (size_t at = 0; at < fn.code.size(); ++at) {
            if (fn.code[at].opcode != 111)
                continue;
            int value = fn.code[at].a != 0 ? 1 : 0;
            if (returnsValue[f] >= 0 && returnsValue[f] != value) {
                error.text = "function " + std::to_string(f) + " slot " + std::to_string(at) +
                             ": returns with and without a value";
                return false;
            }
            returnsValue[f] = value;
        }
    }
    for (size_t f = 0; f < module.functions.size(); ++f)
        if (!FunctionWalk(module, static_cast<uint32_t>(f), returnsValue, error).Run())
            return false;
    return true;
}
