#include "files/icons/icon_groups.h"

#include <cstring>

#include "base/file_replacement.h"
#include "base/paths.h"
#include "files/icons/messages.h"
#include "files/icons/program_file.h"

namespace zor {
namespace {

const char* const kImageType = MAKEINTRESOURCEA(3);
const char* const kGroupType = MAKEINTRESOURCEA(14);

BOOL CALLBACK EnumIconGroupProc(HMODULE, const char*, char* name, LONG_PTR data) try {
    IconGroup& group = reinterpret_cast<std::vector<IconGroup>*>(data)->emplace_back();
    if (IS_INTRESOURCE(name)) {
        group.Number = LOWORD(reinterpret_cast<uintptr_t>(name));
    } else {
        group.Name = name;
    }
    return TRUE;
} catch (const std::exception&) {
    return FALSE;
}

BOOL CALLBACK EnumIconLangProc(HMODULE, const char*, const char*, WORD language, LONG_PTR data) {
    IconGroup& group = *reinterpret_cast<IconGroup*>(data);
    if (!group.Language) group.Language = language;
    return TRUE;
}

}  // namespace

IconGroups::IconGroups(InterpreterContext& context, const std::string& fullPath)
    : context_(context), file_(OpenForReading(fullPath, FILE_SHARE_READ | FILE_SHARE_WRITE)) {
    const bool damaged = HasDamagedResources(file_, ResourceUse::Find);

    // The dot keeps the system from loading NAME.DLL in place of NAME.
    const std::string name = FindChar(SplitPath<char>(fullPath).Name, '.') == npos ? fullPath + '.' : fullPath;
    module_.reset(LoadLibraryExA(name.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    if (!module_) {
        context.Fail(Error::IconProgramOpenFailed);
    } else if (damaged ||
               !EnumResourceNamesA(module_.get(), kGroupType, EnumIconGroupProc, reinterpret_cast<LONG_PTR>(&names_))) {
        context.Fail(Error::IconGroupAccess);
    }
}

IconGroup IconGroups::Load(int32_t index) const {
    if (context_.Failed()) return {};
    if (index > Count()) return context_.Fail(Error::IconIndex);
    IconGroup group = names_[index - 1];
    const char* const name = group.ResourceName();
    EnumResourceLanguagesA(module_.get(), kGroupType, name, EnumIconLangProc, reinterpret_cast<LONG_PTR>(&group));

    const std::string_view bytes = BytesOfResource(FindResourceA(module_.get(), name, kGroupType));
    if (bytes.size() < sizeof(IconHeader)) return context_.Fail(Error::IconGroupAccess);
    std::memcpy(&group.Header, bytes.data(), sizeof(IconHeader));
    if (bytes.size() < sizeof(IconHeader) + group.Header.Count * sizeof(GroupEntry)) {
        return context_.Fail(Error::IconGroupAccess);
    }

    const auto* const entries = reinterpret_cast<const GroupEntry*>(bytes.data() + sizeof(IconHeader));
    group.Entries.assign(entries, entries + group.Header.Count);
    for (const GroupEntry& entry : group.Entries) {
        const HRSRC image = FindImage(entry);
        if (image && entry.Size > SizeofResource(module_.get(), image)) return context_.Fail(Error::IconGroupAccess);
    }
    return group;
}

std::string_view IconGroups::Image(const GroupEntry& entry) const {
    const std::string_view bytes = BytesOfResource(FindImage(entry));
    if (bytes.empty() || bytes.size() < entry.Size) return context_.Fail(Error::IconGroupAccess);
    return bytes.substr(0, entry.Size);
}

HRSRC IconGroups::FindImage(const GroupEntry& entry) const {
    return FindResourceA(module_.get(), MAKEINTRESOURCEA(entry.Id), kImageType);
}

/// Empty unless all of it lies in the loaded file, and can be read there.
std::string_view IconGroups::BytesOfResource(HRSRC resource) const {
    const HGLOBAL loaded = resource ? LoadResource(module_.get(), resource) : nullptr;
    if (!loaded) return {};
    const auto* const bytes = static_cast<const char*>(LockResource(loaded));
    const size_t size = SizeofResource(module_.get(), resource);
    if (size == 0 || !IsReadable(bytes, size)) return {};

    const auto blockOf = [](const void* address) {
        MEMORY_BASIC_INFORMATION memory{};
        VirtualQuery(address, &memory, sizeof memory);
        return memory.AllocationBase;
    };
    // On the NT family a resource's handle is the address of its directory entry.
    const void* const file = blockOf(Platform.IsWinNT ? static_cast<const void*>(resource) : bytes);
    if (blockOf(bytes) != file || blockOf(bytes + size - 1) != file) return {};

    // A file that is mapped as it stands (the handle is odd then, whatever the system says it is) reads as zeros from
    // its end to that of the page. Its bytes are read from the file itself: a page of the mapping that the medium
    // fails to give would end the process, where a read just fails.
    const bool flat = reinterpret_cast<uintptr_t>(module_.get()) & 1;
    if (!flat) return {bytes, size};
    auto copy = file_.ReadArray<char>(static_cast<uint64_t>(bytes - static_cast<const char*>(file)),
                                      static_cast<uint32_t>(size));
    if (!copy) return {};
    const std::vector<char>& kept = copies_.emplace_back(std::move(*copy));
    return {kept.data(), kept.size()};
}

bool StoreIconGroup(Text<char> path, const IconGroup& group) {
    IconHeader header = group.Header;
    header.Count = static_cast<uint16_t>(group.Entries.size());
    std::string bytes(BytesOf(header));
    for (const GroupEntry& entry : group.Entries) bytes += BytesOf(entry);

    // The system writes the whole program anew; a copy of it is updated, and takes its place once complete.
    const auto size = GetFileSizeByName(path);
    FileReplacement<char> replacement(path, ReplacedTraits::Kept, size);
    const auto copy = [&] {
        return CopyFileA(path.c_str(), replacement.Name().c_str(), FALSE) && HoldsFileOfSize(replacement.Name(), size);
    };
    if (!replacement.Fits() || (!replacement.InPlace() && !copy())) return false;
    const HANDLE update = BeginUpdateResourceA(replacement.Name().c_str(), FALSE);
    if (!update) return false;
    const bool updated = UpdateResourceA(update, kGroupType, group.ResourceName(), group.Language.value_or(0),
                                         bytes.data(), static_cast<DWORD>(bytes.size()));
    return EndUpdateResourceA(update, !updated) && updated && replacement.Commit();
}

}  // namespace zor
