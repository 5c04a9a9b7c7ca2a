#include "files/fit_text.h"

#include "base/owners.h"

namespace zor {

template <typename Char>
String<Char> FitTextToControl(HWND control, View<Char> text) {
    const String<Char> whole(text);
    RECT client;
    const HDC device = control && GetClientRect(control, &client) ? GetDC(control) : nullptr;
    if (!device) return whole;
    const ScopeExit release([&] { ReleaseDC(control, device); });

    const auto fits = [&](View<Char> shown) {
        SIZE size;
        return ForChar<Char>(GetTextExtentPoint32A, GetTextExtentPoint32W)(device, shown.data(),
                                                                           static_cast<int>(shown.size()), &size) &&
               size.cx <= client.right;
    };
    if (fits(text)) return whole;

    // The halves give up a character in turn, the left one first; the first two go together.
    const size_t length = CountChars(text), leftHalf = (length + 1) / 2, rightHalf = length / 2;
    for (size_t dropped = 2; dropped <= 2 * rightHalf; ++dropped) {
        const size_t leftEnd = SkipChars(text, leftHalf - (dropped + 1) / 2);
        const size_t rightStart = SkipChars(text, leftHalf + dropped / 2);
        const String<Char> shortened = whole.substr(0, leftEnd) + LITERAL(Char, "...") + whole.substr(rightStart);
        if (fits(shortened)) return shortened;
    }
    return whole;
}
template std::string FitTextToControl(HWND, std::string_view);
template std::wstring FitTextToControl(HWND, std::wstring_view);

}  // namespace zor
