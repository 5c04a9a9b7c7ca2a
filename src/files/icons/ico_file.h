// The directory of an icon, as an ICO file and as a program's group resource hold it.
#pragma once

#include "engine/context.h"
#include "files/icons/checked_file.h"

namespace zor {

#pragma pack(push, 1)
struct IconHeader {
    static constexpr uint16_t kIcon = 1;
    uint16_t Reserved = 0, Type = kIcon, Count = 0;
};

struct ImageFormat {
    uint8_t Width, Height, Colours, Reserved;
    uint16_t Planes, BitsPerPixel;
    uint32_t Size;

    /// What pairs the images of two icons. It is 0 for an image of 256 pixels.
    uint16_t Key() const { return MAKEWORD(Width, Height); }
};

struct IcoEntry : ImageFormat {
    uint32_t Offset;
};

struct GroupEntry : ImageFormat {
    uint16_t Id;
};
#pragma pack(pop)
static_assert(sizeof(IconHeader) == 6 && sizeof(IcoEntry) == 16 && sizeof(GroupEntry) == 14);

/// IconReplace looks at no more images than these, of the ICO file and of the group.
constexpr size_t kMaxReplacedImages = 20;

struct IcoImage {
    uint16_t Key;
    std::vector<char> Bytes;
};

template <typename Record>
std::string_view BytesOf(const Record& record) {
    return {reinterpret_cast<const char*>(&record), sizeof record};
}

/// Nothing for a file that is no ICO file.
std::optional<std::vector<IcoEntry>> ReadIcoDirectory(const CheckedFile& file);

/// The first kMaxReplacedImages images. On failure the error is stored.
std::vector<IcoImage> ReadIcoFile(InterpreterContext& context, Text<char> name);

}  // namespace zor
