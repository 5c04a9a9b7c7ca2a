// Telling the kind of a program from its headers.
#include "base/file_io.h"
#include "base/system_limits.h"
#include "engine/builtin.h"
#include "engine/services.h"
#include "engine/texts.h"
#include "system/machine/messages.h"

namespace zor {
namespace {

enum class ExeType { None, Dos, VirtualDevice, Windows16, Windows32 = 10, Windows64 = 20, Unknown = 99 };

/// The header behind the DOS stub is read in the same size; only its first word counts.
std::optional<IMAGE_DOS_HEADER> ReadHeader(HANDLE file) {
    IMAGE_DOS_HEADER header;
    if (ReadFileBytes(file, &header, sizeof header) != sizeof header) return std::nullopt;
    return header;
}

bool Is64BitBinary(Text<char> name) {
    auto* getType = SystemFunction<decltype(GetBinaryTypeA)>("KERNEL32.DLL", "GetBinaryTypeA");
    DWORD type = 0;
    return Platform.IsWinNT && getType && getType(name.c_str(), &type) && type == SCS_64BIT_BINARY;
}

ExeType DoExeTypeInfo(InterpreterContext& context, Text<char> name) {
    if (!FitsLimit(name, kMaxPath)) return context.Fail(Error::ExeNotLocated);
    const OwnedHandle file = OpenForReading(name);
    if (!file) return context.Fail(Error::ExeNotLocated);
    const auto stub = ReadHeader(file.get());
    if (!stub || stub->e_magic != IMAGE_DOS_SIGNATURE) return ExeType::None;

    // Relocations that begin inside the header leave no room for the offset of a newer one.
    const bool hasOffset = stub->e_lfarlc >= sizeof *stub;
    const auto header = hasOffset && SeekFileHandle(file.get(), static_cast<uint32_t>(stub->e_lfanew))
                            ? ReadHeader(file.get())
                            : std::nullopt;
    if (!header) return ExeType::Dos;

    switch (header->e_magic) {
        case IMAGE_VXD_SIGNATURE: return ExeType::VirtualDevice;
        case IMAGE_OS2_SIGNATURE: return ExeType::Windows16;
        case IMAGE_NT_SIGNATURE: return Is64BitBinary(name) ? ExeType::Windows64 : ExeType::Windows32;
    }
    MessageBoxOrLog(context, context.Host.HostWindow, IntToText(header->e_magic), LoadText(Label::UnrecognizedExe),
                    MB_OK | MB_SETFOREGROUND);
    return ExeType::Unknown;
}

}  // namespace

BUILTIN(ExeTypeInfo, Bind<DoExeTypeInfo>);

}  // namespace zor
