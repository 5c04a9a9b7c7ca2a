// The stack of open Ifs, loops, Switches, GoSubs and calls, which a script shares with all it calls.
#pragma once

#include <memory>

#include "engine/variable_table.h"

namespace zor {

class ScriptBuffer;
struct CollectionWalk;

constexpr uint16_t kNoUdf = 0xFFFF;

/// Where a line begins.
struct ScriptPosition {
    const ScriptBuffer* Buffer = nullptr;
    int32_t Offset = -1;
    uint16_t Udf = kNoUdf;
};

/// The numbers appear in traces. Those below 1000 are the token of the keyword.
enum class FrameTag : uint16_t {
    Call = 217,
    For = 359,
    ForEach = 360,
    Switch = 548,
    While = 576,
    Then = 10001,
    Else = 10002,
    GosubAfterFalse = 29000,  // a GoSub remembers the outcome of the If before it
    GosubAfterTrue = 29001,
    Gosub = 29003,
    Function = 29500,
};

/// Who called a user-defined function.
enum class CallSite : int32_t { Script, DialogProcedure, ErrorHandler, ComEvent };

enum SkipBit : uint8_t {
    kSkipBranch = 1,  // the condition is false, the loop has ended, or no Case has matched yet
    kSkipWhole = 2,   // the whole structure lies in skipped lines
    kContinuePending = 4,
    kBreakPending = 8,
};

struct StructFrame {
    FrameTag Tag{};
    uint8_t SkipBits = 0;
    bool SavedInLoop = false;
    /// Loops: where the next pass begins. GoSub: where to return to. Switch: its value. Function: the CallSite.
    int32_t ReEntry = 0;
    ScriptPosition Line;
    VariableName LoopVariable;
    /// ForEach: the variable that holds the collection, and where this loop stands in it.
    uint16_t CollectionTable = kNoTable;
    VariableName Collection;
    uint32_t CollectionKey = 0;
    std::shared_ptr<CollectionWalk> Walk;

    bool IsGosub() const { return Tag >= FrameTag::GosubAfterFalse && Tag <= FrameTag::Gosub; }
};

class StructureStack {
public:
    /// Break and Continue are allowed: a loop or Switch is open in the running function or subroutine.
    bool InLoop = false;

    size_t Depth() const { return depth_; }
    std::span<StructFrame> Frames() { return {frames_.data(), depth_}; }
    std::span<const StructFrame> Frames() const { return {frames_.data(), depth_}; }

    /// Null when nothing is open.
    StructFrame* Top() { return depth_ ? &frames_[depth_ - 1] : nullptr; }
    /// Not 0 while lines are being skipped.
    uint8_t SkipBits() const { return depth_ ? frames_[depth_ - 1].SkipBits : 0; }

    /// Null when the stack is full.
    StructFrame* Push(FrameTag tag, const ScriptPosition& line, int32_t reEntry = 0, uint8_t skipBits = 0) {
        if (depth_ == frames_.size()) return nullptr;
        StructFrame& frame = frames_[depth_++];
        frame.Tag = tag;
        frame.SkipBits = skipBits;
        frame.SavedInLoop = InLoop;
        frame.ReEntry = reEntry;
        frame.Line = line;
        frame.CollectionTable = kNoTable;
        return &frame;
    }

    void Pop() { --depth_; }

    void Clear() {
        for (StructFrame& frame : Frames()) frame.Walk.reset();
        depth_ = 0;
        InLoop = false;
    }

private:
    size_t depth_ = 0;
    std::array<StructFrame, 100> frames_;
};

}  // namespace zor
