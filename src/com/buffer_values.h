// Binary buffers as the arguments of COM calls, by the type and direction that BinaryOleType gave them.
#pragma once

#include "com/variant.h"
#include "native/binary_buffer.h"

namespace zor {

/// Null, with the error stored, unless the handle names a buffer that has a COM type.
BinarySlot* GetTypedBuffer(InterpreterContext& context, int32_t handle);

/// True for a buffer whose data goes to the server as an array of bytes.
bool IsSentAsBytes(InterpreterContext& context, int32_t handle);

bool BufferToVariant(InterpreterContext& context, int32_t handle, Variant& result);

/// Stores what the server left in the argument, if the buffer's direction includes output.
bool BufferWriteBack(InterpreterContext& context, int32_t handle, const VARIANT& argument);

}  // namespace zor
