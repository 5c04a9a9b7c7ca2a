/* A small extender: three functions and a constant. docs/writing-an-extender.md walks through it.
 *
 *     i686-w64-mingw32-gcc -shared -I include -o greeter.dll greeter.c greeter.def
 */
#include <stdio.h>

#include "zor/extender.h"

enum Function { GREET, GREETINGS, SQUARES };

static const ExtenderFunctionRecord kKeywords[] = {
    {GREET, ZOR_KEYWORD_FUNCTION, ZOR_ARG_ANSI, 1, 5, "greet"},
    {GREETINGS, ZOR_KEYWORD_FUNCTION, 0, 0, 9, "greetings"},
    {SQUARES, ZOR_KEYWORD_FUNCTION, ZOR_ARG_INTEGER, 1, 7, "squares"},
    {0, ZOR_KEYWORD_CONSTANT, 0, 12, 6, "@dozen"},
};

static int32_t AnswerText(ZorAnswer* answer, ExtenderServices* services, int32_t code, const char* text) {
    ExtArgRecord result = {.Flags = ZOR_VALUE_ANSI, .Pointer = text};
    return answer(code, 0, services, &result);
}

static int32_t Greet(ZorAnswer* answer, ExtenderServices* services, const char* name) {
    char text[100];
    if (!*name) return AnswerText(answer, services, ZOR_FAIL_MINOR, "201: Nobody to greet");
    snprintf(text, sizeof text, "Hello, %s!", name);
    return AnswerText(answer, services, 0, text);
}

static int32_t Squares(ZorAnswer* answer, ExtenderServices* services, int32_t count) {
    int32_t sizes[5] = {count};
    ExtArgRecord array;
    if (services->ArrayServices(services->ContextHandle, &array, sizeof array, sizes, sizeof sizes, ZOR_ARRAY_CREATE))
        return ZOR_FAIL_ARRAY;

    for (int32_t index = 0; index < count; ++index) {
        ExtArgRecord square = {.Flags = ZOR_VALUE_FLOAT, .Float = (double)index * index};
        services->ArrHandler(services->ContextHandle, &array, index, 0, 0, 0, 0, &square, sizeof square, ZOR_SET);
    }
    return answer(0, 0, services, &array); /* the script owns the array from here on */
}

int32_t __stdcall Query(int32_t request, void* buffer, int32_t size) {
    (void)buffer, (void)size;
    return request == ZOR_QUERY_VERSION ? 1 : 4;
}

int32_t __stdcall Entry(HWND window, HINSTANCE host, uint32_t magic, int32_t request, ZorAnswer* answer,
                        ExtenderServices* services, uintptr_t* greetings, ExtArgRecord* arguments, int32_t count,
                        ExtArgRecord* scratch) {
    (void)window, (void)host;
    if (magic != ZOR_EXTENDER_MAGIC) return ZOR_FAIL_SEVERE;
    switch (request) {
        case ZOR_ENUMERATE:
            if (count >= (int32_t)ARRAYSIZE(kKeywords)) return 0;
            *(ExtenderFunctionRecord*)arguments = kKeywords[count];
            return 1;
        case GREET: ++*greetings; return Greet(answer, services, arguments[0].Pointer);
        case GREETINGS:
            *scratch = (ExtArgRecord){.Flags = ZOR_VALUE_INTEGER, .Integer = (int32_t)*greetings};
            return answer(0, 0, services, scratch);
        case SQUARES: return Squares(answer, services, arguments[0].Integer);
        default: return 0;
    }
}
