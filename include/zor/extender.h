/* The interface between the ZOR script processor and the code that adds functions to the language:
 * extender DLLs and the host's own callback. Plain C; see docs/ for a guide. */
#ifndef ZOR_EXTENDER_H
#define ZOR_EXTENDER_H

#include <windows.h>

#include <oleauto.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The third argument of every call into an extender or a host callback. */
#define ZOR_EXTENDER_MAGIC 0x5A4F5231u

/* The flags of a value: the forms in which it is present. */
#define ZOR_VALUE_INTEGER 0x1u
#define ZOR_VALUE_ANSI 0x2u
#define ZOR_VALUE_FLOAT 0x20u
#define ZOR_VALUE_WIDE 0x80u
#define ZOR_VALUE_ARRAY 0x100u
#define ZOR_VALUE_COM 0x200u

/* Kinds of keyword that a host or an extender can add. */
#define ZOR_KEYWORD_FUNCTION 2u
#define ZOR_KEYWORD_CONSTANT 3u
#define ZOR_KEYWORD_COMMAND 4u

/* How an argument is converted before the call: four bits of the signature, argument 1 lowest. */
#define ZOR_ARG_INTEGER 0u
#define ZOR_ARG_ANSI 1u
#define ZOR_ARG_FLOAT 2u
#define ZOR_ARG_ARRAY 3u
#define ZOR_ARG_COM 4u
#define ZOR_ARG_WIDE 5u
#define ZOR_ARG_ANY 15u

typedef struct KeywordRecord {
    uint32_t Token;
    uint32_t Kind;
    uint64_t Signature;
    uint32_t Value; /* a function: required arguments + 256 * optional ones; a constant: its value */
    uint16_t NameLength;
    char Name[34]; /* lower case */
} KeywordRecord;

/* An argument or a result. */
typedef struct ExtArgRecord {
    VARIANT Variant;
    double Float;
    int32_t Integer;
    uint32_t Flags;
    const void* Pointer; /* the ANSI or UTF-16 text, or the array's header */
    uint32_t Reserved;
} ExtArgRecord;

typedef intptr_t __cdecl ZorDllServices(HGLOBAL context, int16_t request, void* text1, void* text2, intptr_t number1,
                                        intptr_t number2);

/* Handed to every call: the interpreter that is calling and the ways back into it. */
typedef struct ExtenderServices {
    void* Context;
    void* Result;
    uint32_t Version;
    uint32_t Size;
    ZorDllServices* Services;
    HGLOBAL ContextHandle;
    HANDLE UserToken;
    HWND MainWindow;
} ExtenderServices;

/* Delivers a function's result. `code` is what the function is about to return; return this instead. */
typedef int32_t __stdcall ZorAnswer(int32_t code, int32_t reserved, ExtenderServices* services, ExtArgRecord* result);

/* The entry point of an extender, and the host's callback. */
typedef int32_t __stdcall ZorEntry(HWND hostWindow, HINSTANCE hostModule, uint32_t magic, int32_t request,
                                   ZorAnswer* answer, ExtenderServices* services, uintptr_t* instance,
                                   ExtArgRecord* arguments, int32_t count, ExtArgRecord* scratch);

#ifdef __cplusplus
}
#endif

#endif
