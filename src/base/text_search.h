// Comparing and searching by whole characters, so that half of a double-byte character never matches.
// Positions are indices of units and lie at the start of a character.
#pragma once

#include "base/text.h"

namespace zor {

enum class LetterCase { Ignore, Match };

/// The one or two units of the character at `position`.
template <typename Char>
View<Char> CharAt(View<Char> text, size_t position) {
    return text.substr(position, CharLength(text, position));
}

/// Compares two characters as CharAt gives them.
template <typename Char>
bool CharEqual(View<Char> a, View<Char> b, LetterCase letterCase = LetterCase::Match) {
    if (a.size() != b.size()) return false;
    if (a.size() == 1) return a[0] == b[0] || (letterCase == LetterCase::Ignore && ToUpper(a[0]) == ToUpper(b[0]));
    return a == b || (letterCase == LetterCase::Ignore && CompareStringsNoCase(String<Char>(a), String<Char>(b)) == 0);
}

/// True when `part` stands in the text at `position`.
template <typename Char>
bool OccursAt(View<Char> text, size_t position, View<Char> part, LetterCase letterCase) {
    if (text.size() - position < part.size()) return false;
    for (size_t at = 0; at < part.size(); at += CharLength(part, at)) {
        if (!CharEqual(CharAt(text, position + at), CharAt(part, at), letterCase)) return false;
    }
    return true;
}

/// The first occurrence from `from` on; npos when there is none, or `part` is empty.
template <typename Char>
size_t FindSubstring(View<Char> text, std::type_identity_t<View<Char>> part, size_t from = 0,
                     LetterCase letterCase = LetterCase::Match) {
    if (part.empty()) return npos;
    if (IsFixedWidth<Char>() && letterCase == LetterCase::Match) return text.find(part, from);
    for (size_t at = from; at + part.size() <= text.size(); at += CharLength(text, at)) {
        if (OccursAt(text, at, part, letterCase)) return at;
    }
    return npos;
}

/// The last occurrence; npos when there is none, or `part` is empty.
template <typename Char>
size_t FindLastSubstring(View<Char> text, std::type_identity_t<View<Char>> part,
                         LetterCase letterCase = LetterCase::Match) {
    if (part.empty()) return npos;
    if (IsFixedWidth<Char>() && letterCase == LetterCase::Match) return text.rfind(part);
    size_t found = npos;
    for (size_t at = 0; at + part.size() <= text.size(); at += CharLength(text, at)) {
        if (OccursAt(text, at, part, letterCase)) found = at;
    }
    return found;
}

/// The number of occurrences that do not overlap.
template <typename Char>
size_t CountSubstrings(View<Char> text, std::type_identity_t<View<Char>> part,
                       LetterCase letterCase = LetterCase::Match) {
    size_t count = 0;
    for (size_t at = 0; (at = FindSubstring(text, part, at, letterCase)) != npos; at += part.size()) ++count;
    return count;
}

/// The first character that starts at or after any unit of the text.
template <typename Char>
size_t CharStartFrom(View<Char> text, size_t unit) {
    const size_t start = Cut(text, unit).size();
    return start < unit && start < text.size() ? start + CharLength(text, start) : start;
}

/// The characters of a text, as a set. The text must outlive it.
template <typename Char>
class CharacterSet {
public:
    CharacterSet(View<Char> members, LetterCase letterCase) : members_(members), letterCase_(letterCase) {}

    bool Contains(View<Char> character) {
        const size_t code = static_cast<std::make_unsigned_t<Char>>(character[0]);
        if (character.size() > 1 || code >= answers_.size()) return Search(character);
        if (answers_[code] == Answer::Unknown) answers_[code] = Search(character) ? Answer::Yes : Answer::No;
        return answers_[code] == Answer::Yes;
    }

private:
    enum class Answer : uint8_t { Unknown, No, Yes };

    bool Search(View<Char> character) const { return FindSubstring(members_, character, 0, letterCase_) != npos; }

    const View<Char> members_;
    const LetterCase letterCase_;
    std::array<Answer, 256> answers_{};
};

}  // namespace zor
