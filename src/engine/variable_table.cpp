/*
 * Keeps variables in a locked global block and finds them through hash chains of slot numbers held
 * beside it. Declare takes a slot and puts it at the head of its bucket; Drop unlinks it and
 * leaves a hole for TakeSlot to fill. A free slot is known by its empty name, so used_ and holes_
 * must stay in step with the names.
 */
#include "engine/variable_table.h"

#include "engine/value.h"

namespace zor {
namespace {

void ResetToDeclared(VariableRecord& record) {
    record = {};
    record.Integer = -1;
    record.Flags = kDeclared;
}

}  // namespace

VariableName::VariableName(std::string_view name) : VariableName(FromScript(name)) {
    constexpr size_t kKeptWhenFolding = 5;
    // A first byte from 0x80 up is kept as given, not in the lower case form that FromScript
    // stored.
    if (!name.empty() && static_cast<uint8_t>(name[0]) >= 0x80) text_[0] = name[0];
    for (size_t at = kMaxNameLength; at < name.size(); ++at) {
        // With 30 characters kept, the first five stay as they are and the rest are added onto
        // positions 5 to 29 in turn: character 30 goes to position 5, 54 to 29, and 55 to 5 again.
        char& folded = text_[kKeptWhenFolding + (at - kMaxNameLength) % (kMaxNameLength - kKeptWhenFolding)];
        folded = static_cast<char>(folded + ToLower(name[at]));
        if (folded == 0) folded = 1;  // a zero would end the stored name early
    }
}

VariableName VariableName::FromScript(std::string_view name) {
    VariableName result;
    for (const char c : name.substr(0, kMaxNameLength)) result.text_[result.length_++] = ToLower(c);
    return result;
}

uint32_t VariableName::Hash(std::string_view name) {
    uint32_t hash = 2166136261;  // FNV-1a
    for (const char c : name) hash = (hash ^ static_cast<uint8_t>(ToLower(c))) * 16777619;
    return hash;
}

VariableTable::VariableTable(uint16_t id, HGLOBAL block, size_t capacity) : Id(id), Handle(block), lock_(block) {
    // Staying below kElementSlot keeps that number free to mark an operand read from an array
    // element.
    records_ = {lock_.get(), std::min({capacity, lock_.size(), size_t{kElementSlot}})};
    links_.resize(records_.size());
    if (IsOpen()) ResetToDeclared(records_[0]);
}

template <typename Matches>
Slot VariableTable::Search(uint32_t hash, Matches matches) const {
    for (Slot slot = buckets_[hash % buckets_.size()]; slot != 0; slot = links_[slot].Next) {
        if (links_[slot].Hash == hash && matches(records_[slot].Name)) return slot;
    }
    return kNoSlot;
}

Slot VariableTable::Find(const VariableName& name) const {
    return Search(VariableName::Hash(name.view()), [&](const char* stored) { return name.view() == stored; });
}

// Only the script's side is lowered, since stored names already are. A longer script name fails at
// the stored terminator, and the last test refuses a stored name that goes on.
Slot VariableTable::Find(std::string_view name, uint32_t hash) const {
    return Search(hash, [name](const char* stored) {
        for (const char c : name) {
            if (*stored++ != ToLower(c)) return false;
        }
        return *stored == 0;
    });
}

Slot VariableTable::Declare(const VariableName& name) {
    if (name.view().empty()) return kNoSlot;
    if (const Slot existing = Find(name); existing != kNoSlot) return existing;
    const Slot slot = TakeSlot();
    if (slot == kNoSlot) return kNoSlot;

    ResetToDeclared(records_[slot]);
    // The copy adds no terminator; the zeros left by the reset end the name.
    name.view().copy(records_[slot].Name, kMaxNameLength);
    Link& link = links_[slot];
    link.Hash = VariableName::Hash(name.view());
    link.Next = std::exchange(buckets_[link.Hash % buckets_.size()], slot);
    return slot;
}

/// The highest free slot among those in use, else a new one.
Slot VariableTable::TakeSlot() {
    // The last record is never given out: with a capacity of 10, new slots run from 1 to 8.
    if (holes_ == 0) return used_ + 1 < Capacity() ? static_cast<Slot>(used_++) : kNoSlot;
    // The search ends because holes_ promises a free slot below used_.
    size_t slot = used_ - 1;
    while (IsOccupied(slot)) --slot;
    --holes_;
    return static_cast<Slot>(slot);
}

bool VariableTable::Drop(InterpreterContext& context, Slot slot) {
    if (!IsOccupied(slot) || links_[slot].Pins > 0) return false;

    Slot* chain = &buckets_[links_[slot].Hash % buckets_.size()];
    while (*chain != slot) chain = &links_[*chain].Next;
    *chain = links_[slot].Next;
    // Only the top slot lowers used_, and by one; holes right below it stay counted.
    if (slot + 1u == used_) {
        --used_;
    } else {
        ++holes_;
    }

    // Releasing a COM object can run script code, so the table is in order before that.
    ValueFields value = std::exchange(records_[slot], {});
    FreeValue(context, value);
    return true;
}

void VariableTable::Clear(InterpreterContext& context) {
    for (size_t slot = 1; slot < used_; ++slot) Drop(context, static_cast<Slot>(slot));
    // Dropping slots 1, 2 and 3 in that order leaves used_ at 3 with two holes, and this brings
    // them to 1 and 0. A pinned variable stays and stops the trimming at its slot.
    while (used_ > 1 && !IsOccupied(used_ - 1)) {
        --used_;
        --holes_;
    }
    LastAssigned = kNoSlot;
}

}  // namespace zor
