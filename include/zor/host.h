/* All that a program needs to run ZOR scripts through QRCORE32.dll. Plain C.
 *
 * The host owns an interpreter's memory: a context block, a variable table and a reserved address
 * range for texts. It calls DoDaDllInit with operations 0 to 3, runs scripts with ProcessDaBatBuffer,
 * and ends with operation 99. docs/writing-a-host.md is the guide, and host/interpreter.cpp a complete
 * example. */
#ifndef ZOR_HOST_H
#define ZOR_HOST_H

#include "zor/extender.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Both blocks are allocated with GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, ...), and are never reallocated
 * while the interpreter lives: the engine keeps their addresses. */
#define ZOR_CONTEXT_SIZE 32768
#define ZOR_VARIABLE_RECORD_SIZE (sizeof(void*) == 4 ? 76 : 96)

#define ZOR_INTERFACE_VERSION 0x1300
#define ZOR_INTERFACE_ACKNOWLEDGED 0x5A13
#define ZOR_INITIALISED 76

/* Operations of DoDaDllInit, with the arguments that each uses. */
enum ZorOperation {
    ZOR_OP_CHECK_INTERFACE = 0, /* value: ZOR_INTERFACE_VERSION */
    ZOR_OP_INITIALISE = 1,      /* number: the host's module; text6: its product name */
    ZOR_OP_BIND_TABLE = 2, /* window; value: the table; number: its records; text6, text7: settings section, file */
    ZOR_OP_BIND_HEAP = 3,  /* value: the range's base; number: bytes committed; text7: a ZorHeapInfo */
    ZOR_OP_TEAR_DOWN = 99  /* text7: the host's callback, or null */
};

/* Lets the engine commit more of the reserved range. It must outlive the interpreter. */
typedef struct ZorHeapInfo {
    uint8_t InUse; /* not 0 */
    uint8_t Reserved1[7];
    void* Base;
    uint8_t Reserved2[412 - sizeof(void*)];
    uint32_t CommittedSize;
} ZorHeapInfo;
ZOR_AT(ZorHeapInfo, Base, 8);
ZOR_AT(ZorHeapInfo, CommittedSize, 420);

/* Moments at which the engine calls the host's callback with a negative request. */
enum ZorHook {
    ZOR_HOOK_POLL = 1, /* request -1, first text "1": from every message pump */
    ZOR_HOOK_LINE = 2, /* request -1, first text "2" or "3": before every line */
    ZOR_HOOK_CALL = 4, /* request -4: around every Call */
    ZOR_HOOK_FILE = 8  /* request -5: when the running script file changes */
};

enum ZorOption {
    ZOR_OPTION_EXPAND_INCLUDES = 1, /* #include lines are expanded before the run */
    ZOR_OPTION_CALL_INCLUDES = 2    /* an #include met while running becomes a Call */
};

/* Error numbers from 9000 up say why a script ended; they have no message. */
enum ZorControlCode {
    ZOR_CODE_EXIT = 9000,
    ZOR_CODE_STOPPED = 9012,
    ZOR_CODE_FROM_CALL = 9013,
    ZOR_CODE_FROM_EXTENDER = 9014,
    ZOR_CODE_FROM_FUNCTION = 9015,
    ZOR_CODE_FROM_ERROR_EVENT = 9016,
    ZOR_CODE_TERMINATED = 9019,
    ZOR_CODE_CANCELLED = 9999
};

/* The types of the exports of the same names. */
typedef uint32_t __cdecl ZorDoDaDllInit(HWND window, HGLOBAL context, uintptr_t value, int16_t operation,
                                        uintptr_t number, const void* text6, const void* text7);

/* Runs the zero-terminated text in the movable block `script`, which is changed and may be
 * reallocated. `keywords` ends with a record whose name is empty; record i is request i of the callback. */
typedef uint32_t __cdecl ZorProcessDaBatBuffer(HWND window, HGLOBAL context, HGLOBAL script, ZorEntry* callback,
                                               const KeywordRecord* keywords);

/* `context` is the locked context block. */
typedef int32_t __cdecl ZorLoadMyString(void* context, HINSTANCE module, uint32_t id, char* buffer, int32_t size);
typedef int32_t __cdecl ZorLoadMyStringW(void* context, HINSTANCE module, uint32_t id, wchar_t* buffer, int32_t size);

/* Blocks of the string heap, by offset; 0 is none. */
typedef uint32_t __cdecl ZorVMalloc(void* context, uint32_t size);
typedef void __cdecl ZorVFree(void* context, uint32_t offset);

/* For a function that reads its own arguments: get_token, get_string_token and putback; then find_var,
 * which gives a variable's index or 0xFFFF; then ProcessSubExpression. */
typedef void __cdecl ZorTokenStep(void* context);
typedef uint32_t __cdecl ZorFindVar(void* context, const char* name, int32_t complain);
typedef void __cdecl ZorProcessSubExpression(void* context, ZorValueRecord* result, int32_t allowAssignment);

/* 1 for an array with dimensions, 0 for the empty array, -1 on an error. */
typedef int32_t __cdecl ZorCreateMyArray(void* context, ZorValueRecord* result, int32_t size1, int32_t size2,
                                         int32_t size3, int32_t size4, int32_t size5, uint8_t creatorFlag,
                                         int32_t sizesGiven);

#ifdef __cplusplus
}
#endif

#endif
