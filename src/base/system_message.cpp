#include "base/system_message.h"

namespace zor {

std::string SystemMessageText(DWORD code) {
    char text[2050];
    return {text, FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                 sizeof text, nullptr)};
}

}  // namespace zor
