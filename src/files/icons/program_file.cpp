#include "files/icons/program_file.h"

#include <set>
#include <tuple>

#include "files/icons/messages.h"

namespace zor {
namespace {

constexpr uint16_t kIconType = 3;
constexpr uint32_t kVersionType = 16;

/// The offset of the NE or PE header; 0 when there is none.
uint64_t NewHeaderOffset(const CheckedFile& file) {
    const auto header = file.Read<IMAGE_DOS_HEADER>(0);
    return header && header->e_magic == IMAGE_DOS_SIGNATURE ? static_cast<uint32_t>(header->e_lfanew) : 0;
}

struct NeType {
    static constexpr uint16_t kNumbered = 0x8000;
    uint16_t Id, Count;
    uint32_t Reserved;
};

struct NeResource {
    uint16_t Offset, Length, Flags, Id;
    uint32_t Reserved;
};

struct NeIcons {
    std::vector<NeResource> Images;
    uint64_t TableEnd;
};

/// A table that is cut short ends where the file does.
NeIcons ReadNeIcons(const CheckedFile& file, uint64_t at) {
    std::vector<NeResource> images;
    for (auto type = file.Read<NeType>(at); type && type->Id != 0; type = file.Read<NeType>(at)) {
        const uint64_t end = at + sizeof(NeType) + type->Count * sizeof(NeResource);
        for (at += sizeof(NeType); type->Id == (NeType::kNumbered | kIconType) && at < end; at += sizeof(NeResource)) {
            const auto image = file.Read<NeResource>(at);
            if (!image) break;
            images.push_back(*image);
        }
        at = end;
    }
    return {std::move(images), at + sizeof(NeType::Id)};
}

std::optional<std::vector<IMAGE_SECTION_HEADER>> ReadSections(const CheckedFile& file) {
    const uint64_t start = NewHeaderOffset(file) + sizeof(IMAGE_NT_HEADERS32::Signature);
    const auto header = file.Read<IMAGE_FILE_HEADER>(start);
    if (!header) return std::nullopt;
    return file.ReadArray<IMAGE_SECTION_HEADER>(start + sizeof(IMAGE_FILE_HEADER) + header->SizeOfOptionalHeader,
                                                header->NumberOfSections);
}

std::optional<IMAGE_SECTION_HEADER> FindRsrcSection(const CheckedFile& file) {
    const auto sections = ReadSections(file);
    if (!sections) return std::nullopt;
    for (const IMAGE_SECTION_HEADER& section : *sections) {
        const std::string_view name(reinterpret_cast<const char*>(section.Name), sizeof section.Name);
        if (StartsWithNoCase(name, ".rsrc")) return section;
    }
    return std::nullopt;
}

struct ResourceEntry {
    static constexpr uint32_t kSubdirectory = IMAGE_RESOURCE_DATA_IS_DIRECTORY;
    uint32_t Id, Target;
};
using ResourceDirectory = std::vector<ResourceEntry>;

/// The directory that an entry leads to; empty when there is no such thing in the file.
ResourceDirectory ReadDirectory(const CheckedFile& file, uint64_t sectionStart, uint32_t target) {
    if (!(target & ResourceEntry::kSubdirectory)) return {};
    const uint64_t at = sectionStart + (target & ~ResourceEntry::kSubdirectory);
    const auto header = file.Read<IMAGE_RESOURCE_DIRECTORY>(at);
    if (!header) return {};
    return file.ReadArray<ResourceEntry>(at + sizeof *header, header->NumberOfNamedEntries + header->NumberOfIdEntries)
        .value_or(ResourceDirectory());
}

std::optional<uint32_t> TargetOf(const ResourceDirectory& directory, uint32_t id) {
    const auto entry = std::ranges::find(directory, id, &ResourceEntry::Id);
    return entry == directory.end() ? std::nullopt : std::optional(entry->Target);
}

template <typename Headers>
std::optional<uint32_t> ResourceAddress(const CheckedFile& file) {
    const auto headers = file.Read<Headers>(NewHeaderOffset(file));
    if (!headers) return std::nullopt;
    return headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_RESOURCE].VirtualAddress;
}

using Sections = std::vector<IMAGE_SECTION_HEADER>;

/// Where in the file the bytes at an address of the loaded program lie, as the system finds them there.
std::optional<uint64_t> FileOffsetOf(const Sections& sections, uint32_t address) {
    const auto section = std::ranges::find_if(sections, [&](const IMAGE_SECTION_HEADER& candidate) {
        return address >= candidate.VirtualAddress && address - candidate.VirtualAddress < candidate.SizeOfRawData;
    });
    if (section == sections.end()) return std::nullopt;
    return uint64_t{section->PointerToRawData} + (address - section->VirtualAddress);
}

/// Walks the three levels of a resource tree, type, name and language, down to the bytes of each resource.
class ResourceTreeCheck {
public:
    ResourceTreeCheck(const CheckedFile& file, const Sections& sections, uint64_t start, ResourceUse use)
        : file_(file), sections_(sections), start_(start), use_(use) {}

    /// `copied` tells that the system copies the bytes of the resources below.
    bool IsSound(uint32_t target = ResourceEntry::kSubdirectory, int levelsLeft = 3, bool copied = false) {
        const bool isDirectory = target & ResourceEntry::kSubdirectory;
        const uint64_t at = start_ + (target & ~ResourceEntry::kSubdirectory);
        if (levelsLeft == 0) return !isDirectory && HoldsData(at, copied);
        if (!isDirectory) return false;
        if (!seen_.emplace(target, levelsLeft, copied).second) return true;

        const auto header = file_.Read<IMAGE_RESOURCE_DIRECTORY>(at);
        const ResourceDirectory entries = ReadDirectory(file_, start_, target);
        if (!header || std::ssize(entries) != header->NumberOfNamedEntries + header->NumberOfIdEntries) return false;
        for (size_t index = 0; index < entries.size(); ++index) {
            const bool named =
                index < header->NumberOfNamedEntries || (entries[index].Id & IMAGE_RESOURCE_NAME_IS_STRING);
            // Only the version resource is copied; the bytes of others may lie where the file has none, as
            // packed programs leave them.
            const bool copiedBelow =
                copied || (levelsLeft == 3 && use_ == ResourceUse::CopyVersion && entries[index].Id == kVersionType);
            if ((named && !HoldsName(entries[index].Id)) ||
                !IsSound(entries[index].Target, levelsLeft - 1, copiedBelow))
                return false;
        }
        return true;
    }

private:
    bool HoldsName(uint32_t id) const {
        const uint64_t at = start_ + (id & ~IMAGE_RESOURCE_NAME_IS_STRING);
        const auto length = file_.Read<uint16_t>(at);
        return length && file_.Holds(at + sizeof *length, *length * sizeof(wchar_t));
    }

    /// The system copies a resource's bytes from wherever its entry points, even past the end of the file.
    bool HoldsData(uint64_t at, bool copied) const {
        const auto data = file_.Read<IMAGE_RESOURCE_DATA_ENTRY>(at);
        if (!data || !copied) return data.has_value();
        const auto offset = FileOffsetOf(sections_, data->OffsetToData);
        return offset && file_.Holds(*offset, data->Size);
    }

    const CheckedFile& file_;
    const Sections& sections_;
    const uint64_t start_;
    const ResourceUse use_;
    std::set<std::tuple<uint32_t, int, bool>> seen_;
};

/// The system finds a resource of an old program by going from type to type, each followed by its resources,
/// up to a type of 0; it does not look where the table ends. It measures the table from its start to the
/// table that follows it, so one that ends before it starts has it ask for some four gigabytes.
bool HasDamagedNeTable(const CheckedFile& file, uint64_t start) {
    const auto header = file.Read<IMAGE_OS2_HEADER>(start);
    if (header && header->ne_restab < header->ne_rsrctab) return true;
    if (!header || header->ne_restab == header->ne_rsrctab) return false;
    const uint64_t end = start + header->ne_restab;
    for (uint64_t at = start + header->ne_rsrctab + sizeof(uint16_t); at + sizeof(NeType::Id) <= end;) {
        const auto type = file.Read<NeType>(at);
        if (type && type->Id == 0) return false;
        if (!type || at + sizeof(NeType) > end) return true;
        at += sizeof(NeType) + type->Count * sizeof(NeResource);
    }
    return true;
}

}  // namespace

bool HasDamagedResources(const CheckedFile& file, ResourceUse use) {
    const uint64_t start = NewHeaderOffset(file);
    // The system reads a header whose offset is negative from wherever it had stopped reading.
    if (start != 0 && !file.Holds(start, sizeof(uint16_t))) return true;
    if (start != 0 && file.Read<uint16_t>(start) == IMAGE_OS2_SIGNATURE) return HasDamagedNeTable(file, start);
    if (start == 0 || file.Read<uint32_t>(start) != IMAGE_NT_SIGNATURE) return false;

    const auto magic = file.Read<uint16_t>(start + offsetof(IMAGE_NT_HEADERS32, OptionalHeader));
    const auto address = magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC ? ResourceAddress<IMAGE_NT_HEADERS64>(file)
                                                                : ResourceAddress<IMAGE_NT_HEADERS32>(file);
    const auto sections = ReadSections(file);
    if (!address || !sections) return true;
    if (*address == 0) return false;

    const auto tree = FileOffsetOf(*sections, *address);
    return !tree || !ResourceTreeCheck(file, *sections, *tree, use).IsSound();
}

CheckedFile OpenExeFile(Text<char> path) {
    return CheckedFile(OpenFileHandle(path, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING));
}

ExeKind GetExeKind(InterpreterContext& context, const CheckedFile& file) {
    if (!file) return context.Fail(Error::IconProgramOpenFailed);
    const uint64_t start = NewHeaderOffset(file);
    if (start == 0) return context.Fail(Error::IconProgramUnrecognized);

    const auto signature = file.Read<uint16_t>(start);
    if (signature == IMAGE_OS2_SIGNATURE && file.Holds(start, sizeof(IMAGE_OS2_HEADER))) return ExeKind::Ne;
    if (signature == IMAGE_NT_SIGNATURE && file.Holds(start, sizeof(IMAGE_NT_HEADERS32))) return ExeKind::Pe;
    return ExeKind::Other;
}

ImagePlace FindNeIcon(InterpreterContext& context, const CheckedFile& file, int32_t position) {
    constexpr uint16_t kMaxShift = 31;
    const uint64_t start = NewHeaderOffset(file);
    const auto header = file.Read<IMAGE_OS2_HEADER>(start);
    if (!header || header->ne_rsrctab == header->ne_restab) return context.Fail(Error::IconNoResources);

    const uint64_t table = start + header->ne_rsrctab;
    const auto shift = file.Read<uint16_t>(table);
    const NeIcons icons = ReadNeIcons(file, table + sizeof *shift);
    if (!shift || icons.Images.empty()) return context.Fail(Error::IconNoneFound);
    if (std::cmp_greater(position, icons.Images.size())) return context.Fail(Error::IconIndex);
    if (*shift > kMaxShift) return context.Fail(Error::IconProgramInvalid);

    const NeResource& image = icons.Images[position - 1];
    const ImagePlace place{uint64_t{image.Offset} << *shift, uint64_t{image.Length} << *shift};
    if (place.Offset < icons.TableEnd || !file.Holds(place.Offset, place.Size)) {
        return context.Fail(Error::IconProgramInvalid);
    }
    return place;
}

// The tree has three levels: type, number, language. Going down each just once, no crafted loop can hold us.
ImagePlace FindPeIcon(InterpreterContext& context, const CheckedFile& file, uint16_t id, LANGID language) {
    const auto section = FindRsrcSection(file);
    if (!section) return context.Fail(Error::IconNoResources);
    const uint64_t start = section->PointerToRawData;

    const auto types = ReadDirectory(file, start, ResourceEntry::kSubdirectory);
    const auto icons = ReadDirectory(file, start, TargetOf(types, kIconType).value_or(0));
    if (icons.empty()) return context.Fail(Error::IconNoneFound);
    const auto icon = TargetOf(icons, id);
    if (!icon) return context.Fail(Error::IconGroupAccess);
    const auto languages = ReadDirectory(file, start, *icon);
    if (languages.empty()) return context.Fail(Error::IconNoneFound);
    const uint32_t target = TargetOf(languages, language).value_or(languages.front().Target);
    const auto data = file.Read<IMAGE_RESOURCE_DATA_ENTRY>(start + target);
    if (!data || (target & ResourceEntry::kSubdirectory)) return context.Fail(Error::IconNoneFound);

    if (data->OffsetToData < section->VirtualAddress) return context.Fail(Error::IconProgramInvalid);
    const uint64_t inSection = data->OffsetToData - section->VirtualAddress;
    if (inSection + data->Size > section->SizeOfRawData || !file.Holds(start + inSection, data->Size)) {
        return context.Fail(Error::IconProgramInvalid);
    }
    return {start + inSection, data->Size};
}

}  // namespace zor
