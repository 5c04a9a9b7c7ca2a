#include "system/launch/same_program.h"

#include "base/paths.h"

namespace zor {
namespace {

/// A path that has no short form stays as it is.
template <typename Char>
String<Char> ShortForm(Text<Char> path) {
    Char buffer[MAX_PATH];
    const DWORD length = ForChar<Char>(GetShortPathNameA, GetShortPathNameW)(path.c_str(), buffer, MAX_PATH);
    return length > 0 && length < MAX_PATH ? String<Char>(buffer, length) : path.str();
}

}  // namespace

template <typename Char>
bool IsSameProgramPath(Text<Char> program, Text<Char> path) {
    const Char* const usualExtension = LITERAL(Char, ".EXE");
    if (LastPathDelim(program) == npos) {
        const bool hasExtension = FindChar(program, '.') != npos;
        return EqualNoCase<Char>(hasExtension ? program.str() : program.str() + usualExtension, SplitPath(path).Name);
    }

    const auto found = SearchFile<Char>(program, nullptr, usualExtension);
    return EqualNoCase<Char>(found ? ShortForm<Char>(*found) : program.str(), ShortForm(path));
}

template bool IsSameProgramPath(Text<char>, Text<char>);
template bool IsSameProgramPath(Text<wchar_t>, Text<wchar_t>);

}  // namespace zor
