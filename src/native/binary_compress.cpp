// zlib streams: between two buffers for scripts, and in place for hosts.
#include "native/binary_compress.h"

#include <zlib.h>

#include <cstring>

#include "native/binary_buffer.h"

namespace zor {
namespace {

/// Runs a zlib function of the shape of `uncompress` from the source's data into the target.
template <typename Coder>
int32_t Code(InterpreterContext& context, const BinarySlot& source, BinarySlot& target, MessageId error, Coder coder) {
    const std::string copy(&source == &target ? source.Contents() : "");
    const char* const input = &source == &target ? copy.data() : source.Data;

    uLongf length = target.Size;
    if (coder(reinterpret_cast<Bytef*>(target.Data), &length, reinterpret_cast<const Bytef*>(input), source.Eod) ==
        Z_OK)
        return target.Eod = static_cast<int32_t>(length);

    copy.copy(target.Data, npos);  // a failure must not cost the source its data
    return context.Fail(error);
}

int32_t DoBinaryComp(InterpreterContext& context, BinarySlot& source, BinarySlot& target, int32_t level) {
    return Code(context, source, target, Error::CompressFailed,
                [level](auto... arguments) { return compress2(arguments..., level); });
}

int32_t DoBinaryUncomp(InterpreterContext& context, BinarySlot& source, BinarySlot& target) {
    return Code(context, source, target, Error::UncompressFailed, uncompress);
}

}  // namespace

extern "C" int32_t __cdecl UncompressBuffer(char* data, int32_t length, int32_t size) {
    if (!data || length <= 0 || size <= 0 || data[0] == 0) return -1;
    const std::unique_ptr<Bytef[]> work(new (std::nothrow) Bytef[size]);
    uLongf produced = size;
    if (!work || uncompress(work.get(), &produced, reinterpret_cast<const Bytef*>(data), length) != Z_OK) return -1;
    std::memcpy(data, work.get(), produced);
    data[produced] = 0;
    return static_cast<int32_t>(produced);
}

BUILTIN(BinaryComp, Quiet(Bind<DoBinaryComp>));
BUILTIN(BinaryUncomp, Quiet(Bind<DoBinaryUncomp>));

}  // namespace zor
