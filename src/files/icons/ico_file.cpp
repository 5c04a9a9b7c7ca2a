#include "files/icons/ico_file.h"

#include "files/icons/messages.h"

namespace zor {

std::optional<std::vector<IcoEntry>> ReadIcoDirectory(const CheckedFile& file) {
    const auto header = file.Read<IconHeader>(0);
    if (!header || header->Reserved != 0 || header->Type != IconHeader::kIcon) return std::nullopt;
    return file.ReadArray<IcoEntry>(sizeof(IconHeader), header->Count);
}

std::vector<IcoImage> ReadIcoFile(InterpreterContext& context, Text<char> name) try {
    const CheckedFile file(OpenForReading(name));
    if (!file) return context.Fail(Error::IcoFileOpenFailed);
    const auto entries = ReadIcoDirectory(file);
    if (!entries) return context.Fail(Error::IcoFileInvalid);

    std::vector<IcoImage> images;
    for (const IcoEntry& entry : std::span(*entries).first(std::min(entries->size(), kMaxReplacedImages))) {
        auto bytes = file.ReadArray<char>(entry.Offset, entry.Size);
        if (!bytes) return context.Fail(Error::IcoFileInvalid);
        images.push_back({entry.Key(), std::move(*bytes)});
    }
    return images;
} catch (const std::exception&) {
    return context.Fail(Error::IconOutOfMemory);
}

}  // namespace zor
