// A table of variables: the main script's, or that of one running function.
#pragma once

#include <vector>

#include "base/owners.h"
#include "base/text.h"
#include "engine/records.h"

namespace zor {

struct InterpreterContext;

/// A name as tables store it: lower case, at most 30 characters.
class VariableName {
public:
    VariableName() = default;

    /// A name from anywhere but script text. One that is too long is folded into 30 characters.
    explicit VariableName(std::string_view name);

    /// A name from script text, or one that is already in its stored form.
    static VariableName FromScript(std::string_view name);

    /// The hash under which tables file a name. It is the same for either case.
    static uint32_t Hash(std::string_view name);

    std::string_view view() const { return {text_.data(), length_}; }

private:
    std::array<char, kMaxNameLength> text_{};
    uint8_t length_ = 0;
};

/// Variables keep their slots, which hosts and traces can see; an index beside the records finds them.
/// Record 0 is reserved, and so is the last.
class VariableTable {
public:
    /// Opens an empty table in a zero-filled block. Check IsOpen afterwards.
    VariableTable(uint16_t id, HGLOBAL block, size_t capacity);

    uint16_t Id;
    HGLOBAL Handle;
    // Together with the id and handle these tell this table from earlier ones in its place.
    uint32_t Serial = 0;
    uint32_t Tick = 0;
    Slot LastAssigned = kNoSlot;

    bool IsOpen() const { return !records_.empty(); }
    size_t Capacity() const { return records_.size(); }
    /// One more than the highest slot that may be occupied; the reserved record 0 counts.
    size_t SlotsUsed() const { return used_; }

    VariableRecord& operator[](size_t slot) const { return records_[slot]; }
    bool IsOccupied(size_t slot) const { return slot > 0 && slot < used_ && records_[slot].Name[0] != 0; }

    /// kNoSlot when there is no such variable.
    Slot Find(const VariableName& name) const;
    /// The same for a name in script text, of either case, whose hash is known.
    Slot Find(std::string_view name, uint32_t hash) const;

    /// Finds the variable, or makes it, declared but unassigned. kNoSlot when the table is full.
    Slot Declare(const VariableName& name);

    /// Frees the variable's value and its slot. A pinned variable stays, and the answer is false.
    bool Drop(InterpreterContext& context, Slot slot);

    /// Frees every variable.
    void Clear(InterpreterContext& context);

    /// Keeps a variable from being dropped while an assignment to it is in progress.
    auto Pin(Slot slot) {
        ++links_[slot].Pins;
        return ScopeExit([this, slot] { --links_[slot].Pins; });
    }

private:
    struct Link {
        uint32_t Hash = 0;
        Slot Next = 0;  // in the same bucket; 0 ends the chain
        uint16_t Pins = 0;
    };

    template <typename Matches>
    Slot Search(uint32_t hash, Matches matches) const;
    Slot TakeSlot();

    LockedGlobal<VariableRecord> lock_;
    std::span<VariableRecord> records_;
    std::vector<Link> links_;
    std::array<Slot, 2048> buckets_{};
    size_t used_ = 1;
    size_t holes_ = 0;  // free slots below used_
};

}  // namespace zor
