// Arrays as interfaces 2 and 3 see them: flat blocks of ExtArgRecordV2, with texts as heap offsets.
#pragma once

#include "engine/value.h"

namespace zor {

/// The arrays of one call. The blocks name copies of the elements' texts, and texts come back as copies
/// too, so an extender may move, repeat or return the records as it likes. Every text that a record ever
/// named is freed once, at the end.
class FlatArrays {
public:
    explicit FlatArrays(InterpreterContext& context) : context_(context) {}
    FlatArrays(const FlatArrays&) = delete;
    ~FlatArrays();

    /// Describes the array in `record`. Both must live until WriteBack. False with the error stored.
    bool Flatten(MyArray* array, ExtArgRecordV2& record);

    /// Carries the elements that the extender changed into the script's arrays.
    void WriteBack();

    /// Makes a script array of one that the extender returns.
    bool Build(const ExtArgRecordV2& record, Value& result);

private:
    struct Flattened {
        MyArray* Array;
        const ExtArgRecordV2* Record;
        OwnedGlobal Block;
    };

    bool Import(const ExtArgRecordV2& record, ValueFields& element);
    void Adopt(std::span<const ExtArgRecordV2> records);
    Text<char> TextIn(const ExtArgRecordV2& record) const;
    bool IsUnchanged(const ValueFields& element, const ExtArgRecordV2& record) const;

    InterpreterContext& context_;
    std::vector<Flattened> arrays_;
    std::vector<HeapOffset> texts_;
};

/// Gives a value a form that those interfaces know: an integer, a float, an ANSI text or a script array.
bool SimplifyForOldExtender(InterpreterContext& context, ValueFields& value);

}  // namespace zor
