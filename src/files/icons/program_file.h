// Where in an NE or PE file the bytes of an icon image lie. Each function stores the error of its failure.
#pragma once

#include "engine/context.h"
#include "files/icons/checked_file.h"

namespace zor {

enum class ExeKind { Other, Ne, Pe };

/// A range that lies wholly among the file's resources.
struct ImagePlace {
    uint64_t Offset = 0, Size = 0;
};

/// For reading and writing, without sharing: a program that is running cannot be opened so.
CheckedFile OpenExeFile(Text<char> path);

/// What the system takes from a resource tree: the place of a resource, or also a copy of the version resource.
enum class ResourceUse { Find, CopyVersion };

/// True for a program whose new header lies outside the file, an NE file whose resource table ends before it
/// starts or leads out of the file, or a PE file whose resource tree (or for ResourceUse::CopyVersion the bytes
/// of a version resource) leads out of it. The system follows such a header, table or tree blindly.
bool HasDamagedResources(const CheckedFile& file, ResourceUse use);

/// Other is no failure in itself; a file that is not open, or no program at all, is one.
ExeKind GetExeKind(InterpreterContext& context, const CheckedFile& file);

/// The image with that position in the resource table, counted from 1.
ImagePlace FindNeIcon(InterpreterContext& context, const CheckedFile& file, int32_t position);

/// The image with that resource number, in that language or else in its first.
ImagePlace FindPeIcon(InterpreterContext& context, const CheckedFile& file, uint16_t id, LANGID language);

}  // namespace zor
