// Building a result of known length straight in the string heap, so that a large one exists only once
// and one that is too large fails before any work is done.
#pragma once

#include "engine/value.h"

namespace zor {

/// When the heap has no room the error is stored, and appending does nothing.
template <typename Char>
class TextBuilder {
public:
    TextBuilder(InterpreterContext& context, uint64_t units) : value_(context) {
        constexpr uint64_t kMostUnits = INT32_MAX / sizeof(Char);
        const HeapOffset offset =
            units < kMostUnits ? context.Heap.Allocate(static_cast<size_t>(units + 1) * sizeof(Char)) : 0;
        if (!offset) {
            context.Fail(Error::OutOfStringMemory);
            return;
        }
        *ForChar<Char>(&value_.AnsiText, &value_.WideText) = offset;
        value_.Flags = ForChar<Char>(kAnsiText, kWideText);
        next_ = context.Heap.template At<Char>(offset);
        room_ = static_cast<size_t>(units);
    }

    TextBuilder& Append(View<Char> text) {
        const size_t copied = text.copy(next_, room_);
        next_ += copied;
        room_ -= copied;
        return *this;
    }

    /// Appends the first `units` units of the endless repetition of a pattern that is not empty.
    TextBuilder& Repeat(View<Char> pattern, uint64_t units) {
        const auto wanted = static_cast<size_t>(std::min<uint64_t>(units, room_));
        const Char* const start = next_;
        Append(pattern.substr(0, wanted));
        for (size_t done; (done = next_ - start) < wanted;) Append({start, std::min(done, wanted - done)});
        return *this;
    }

    Value Finish() {
        if (next_) *next_ = 0;
        return std::move(value_);
    }

private:
    Value value_;
    Char* next_ = nullptr;
    size_t room_ = 0;
};

/// The pieces as one text.
template <typename Char>
Value Joined(InterpreterContext& context, std::initializer_list<View<Char>> pieces) {
    uint64_t units = 0;
    for (const View<Char> piece : pieces) units += piece.size();
    TextBuilder<Char> result(context, units);
    for (const View<Char> piece : pieces) result.Append(piece);
    return result.Finish();
}

}  // namespace zor
