/* The interface between the ZOR script processor and the code that adds functions to the language:
 * extender DLLs and the host's own callback. Plain C11 or C++; docs/writing-an-extender.md is the guide.
 *
 * The layouts of the 32-bit DLL are pinned at the end of this file. In a 64-bit build addresses and
 * handles grow, and everything stays in the same order. */
#ifndef ZOR_EXTENDER_H
#define ZOR_EXTENDER_H

#include <windows.h>

#include <assert.h>
#include <oleauto.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifndef _WIN64
#pragma pack(push, 4)
#endif

/* ---- Values ---- */

/* The flags of a value: the forms in which it is present. */
#define ZOR_VALUE_INTEGER 0x1u
#define ZOR_VALUE_ANSI 0x2u
#define ZOR_VALUE_FILE 0x4u     /* with INTEGER: a script's file handle */
#define ZOR_VALUE_DECLARED 0x8u /* a variable that was never assigned */
#define ZOR_VALUE_FLOAT 0x20u
#define ZOR_VALUE_BUFFER 0x40u /* with INTEGER: the handle of a binary buffer */
#define ZOR_VALUE_WIDE 0x80u
#define ZOR_VALUE_ARRAY 0x100u
#define ZOR_VALUE_COM 0x200u
#define ZOR_VALUE_OBJECT 0x400u           /* with COM: the engine's own wrapper, which is never accepted */
#define ZOR_VALUE_WIDE_IN_INTEGER 0x1000u /* in a result: Integer is the address of a UTF-16 text */

/* An argument, a result, or a value that a data service reads or writes. */
typedef struct ExtArgRecord {
    VARIANT Variant;
    double Float;
    int32_t Integer;
    uint32_t Flags;
    const void* Pointer; /* the ANSI or UTF-16 text, or the ZorArray */
    uint32_t Reserved;
} ExtArgRecord;

/* The same for interfaces 2 and 3, which get an array as a flat block of such records. */
#pragma pack(push, 4)
typedef struct ExtArgRecordV2 {
    union {
        struct {
            double Float;
            int32_t Integer;
        };
        struct { /* with ZOR_VALUE_ARRAY */
            uint16_t Sizes[5];
            uint8_t DimensionCount;
            uint8_t CreatorFlag;
        };
    };
    uint32_t Flags;
    union {
        const void* Pointer; /* the ANSI text, or an array's element records */
        uint32_t TextOffset; /* in an element record: see ZOR_GET_HEAP_ADDRESS and ZOR_COPY_TO_HEAP */
    };
} ExtArgRecordV2;
#pragma pack(pop)

/* The engine's own records, which others only read. Their texts are offsets in the string heap. */
typedef struct ZorValue {
    VARIANT Variant;
    double Float;
    int32_t Integer;
    uint32_t Flags;
    union {
        uint32_t AnsiText;
        struct ZorArray* Array;
    };
    uint32_t WideText;
} ZorValue;

typedef struct ZorValueRecord {
    ZorValue Value;
    struct ZorArrayElement* SourceElement;
    uint16_t SourceIndex; /* of the variable that it was read from; 0xFFFF for none */
    uint16_t SourceTable;
} ZorValueRecord;

typedef struct ZorVariable {
    ZorValue Value;
    uint32_t Reserved;
    char Name[31]; /* lower case; empty in a free record */
    uint8_t IsGlobal;
} ZorVariable;

typedef struct ZorArrayElement {
    ZorValue Value;
    uint32_t Reserved;
} ZorArrayElement;

typedef struct ZorArray {
    uint32_t Sizes[5];
    uint8_t DimensionCount;
    uint8_t CreatorFlag;
    ZorArrayElement* Data; /* the last subscript varies fastest */
    uint32_t ElementCount;
    uint32_t DataSize;
} ZorArray;

/* ---- Keywords ---- */

/* Kinds of keyword. Only a host can add commands, which get five empty texts. */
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
#define ZOR_ARG_TEXT 6u        /* UTF-16 if any TEXT or TEXT_ON_NT argument is, else ANSI */
#define ZOR_ARG_SYSTEM_TEXT 7u /* UTF-16 on the NT family, else ANSI */
#define ZOR_ARG_TEXT_ON_NT 8u  /* like TEXT on the NT family, else ANSI */
#define ZOR_ARG_ANY 15u

typedef struct KeywordRecord {
    uint32_t Token; /* from an extender: the function's number, 0 to 9999 */
    uint32_t Kind;
    uint64_t Signature;
    uint32_t Value; /* a function: required arguments + 256 * optional ones; a constant: its value */
    uint16_t NameLength;
    char Name[34]; /* lower case, at most 30 characters */
} KeywordRecord;

/* What an extender fills in for each of its functions: interfaces 2 to 5, 100005 and 1. */
typedef KeywordRecord ExtenderFunctionRecord;

typedef struct ExtenderFunctionRecordW {
    uint32_t Token;
    uint32_t Kind;
    uint64_t Signature;
    uint32_t Value;
    uint16_t NameLength;
    wchar_t Name[31];
} ExtenderFunctionRecordW;

typedef struct ExtenderFunctionRecordV1 {
    int16_t Token;
    int16_t Kind;
    uint16_t Value;
    uint16_t Reserved;
    uint16_t NameLength;
    char Name[34];
} ExtenderFunctionRecordV1;

/* ---- DLLServices: docs/services.md says what each request takes and answers ---- */

enum ZorRequest {
    ZOR_SET_PRODUCT_TEXTS = 0,
    ZOR_SET_VARIABLE = 1,
    ZOR_GET_VARIABLE = 2,
    ZOR_SET_HOOKS = 3,
    ZOR_GET_RUN_ERROR = 4,
    ZOR_GET_RUN_RESULT = 5,
    ZOR_GET_LAST_LINE_OFFSET = 6,
    ZOR_STOP = 7,
    ZOR_SET_HOST_DIALOGS = 8,
    ZOR_VERIFY_ENCODED_SCRIPT = 9,
    ZOR_SET_PARAMETERS = 11,
    ZOR_SET_ERROR = 13,
    ZOR_GET_BREAK_FLAGS = 14,
    ZOR_FIND_MENU_COMMAND = 15,
    ZOR_LAUNCH = 16,
    ZOR_SAVE_WINDOW_POSITION = 17,
    ZOR_PLACE_WINDOW = 18,
    ZOR_ACTIVATE_WINDOW = 19,
    ZOR_SET_HIDDEN_FILES = 20,
    ZOR_SCRAMBLE_TEXT = 21,
    ZOR_GET_FILE_DELIMITER = 22,
    ZOR_SET_LOG_MODE = 23,
    ZOR_SWITCH_KEYWORDS = 24,
    ZOR_GET_LOGGED = 25,
    ZOR_FILL_BUFFER = 28,
    ZOR_GET_VARIABLE_TABLE = 29,
    ZOR_SET_ERROR_HELP = 30,
    ZOR_PING = 31,
    ZOR_SET_USER_TOKEN = 32,
    ZOR_UNCOMPRESS = 33,
    ZOR_GET_STOP_FLAG = 37,
    ZOR_SET_OPTIONS = 39,
    ZOR_SET_SCRIPT_FILE = 40,
    ZOR_GET_HEAP_ADDRESS = 41,
    ZOR_COPY_TO_HEAP = 42,
    ZOR_GET_BUFFER_INFO = 43,
    ZOR_POKE_BUFFER = 44,
    ZOR_GET_ELEMENT = 45,
    ZOR_SET_ELEMENT = 46,
    ZOR_ADD_ERROR_INFO = 47,
    ZOR_GET_HOST_WINDOW = 48,
    ZOR_GET_BREAK_TEXT = 49,
    ZOR_GET_COM_VALUE = 50,
    ZOR_CLAIM = 51,
    ZOR_GET_STRUCTURE_STACK = 52,
    ZOR_IS_SCRIPT_FILE = 53,
    ZOR_GET_ERROR_INFO = 54,
    /* Copies the heading of the error report that ended the last run into text1, as request 25 does a caption:
     * "3062:  Attempt to divide by zero", also when a called file, a function or an Execute made the report. */
    ZOR_GET_REPORTED_ERROR = 55
};

typedef intptr_t __cdecl ZorDllServices(HGLOBAL context, int16_t request, void* text1, void* text2, intptr_t number1,
                                        intptr_t number2);

/* ---- The data services, and the other exports of the same names. docs/services.md lists their codes. ---- */

enum ZorValueRequest { ZOR_GET_ANSI = 1, ZOR_SET, ZOR_DELETE, ZOR_GET_WIDE, ZOR_GET_AS_STORED };
enum ZorArrayRequest { ZOR_ARRAY_INFO = 1, ZOR_ARRAY_CREATE, ZOR_ARRAY_FILL, ZOR_ARRAY_FREE };
enum ZorBufferRequest {
    ZOR_BUFFER_ALLOCATE = 1,
    ZOR_BUFFER_FREE,
    ZOR_BUFFER_ADDRESS,
    ZOR_BUFFER_EOD,
    ZOR_BUFFER_SIZE,
    ZOR_BUFFER_SET_EOD
};

typedef struct ZorArrayInfo {
    uint32_t Sizes[5];
    uint8_t DimensionCount;
    uint8_t CreatorFlag;
    uint32_t ElementCount;
    uint32_t DataSize;
} ZorArrayInfo;

/* `recordSize` is sizeof(ExtArgRecord). */
typedef int32_t __cdecl ZorDllVarHandler(HGLOBAL context, const char* name, ExtArgRecord* record, int32_t recordSize,
                                         int32_t request);
typedef int32_t __cdecl ZorDllVarHandlerW(HGLOBAL context, const wchar_t* name, ExtArgRecord* record,
                                          int32_t recordSize, int32_t request);
typedef int32_t __cdecl ZorDllArrHandler(HGLOBAL context, const ExtArgRecord* array, int32_t at1, int32_t at2,
                                         int32_t at3, int32_t at4, int32_t at5, ExtArgRecord* record,
                                         int32_t recordSize, int32_t request);
typedef int32_t __cdecl ZorDllArrayServices(HGLOBAL context, ExtArgRecord* array, int32_t recordSize, void* buffer,
                                            int32_t bufferSize, int32_t request);
typedef int32_t __cdecl ZorDllArrayStrings(HGLOBAL context, const ExtArgRecord* array, int32_t recordSize);
typedef int32_t __cdecl ZorDllArraySwapElements(HGLOBAL context, const ExtArgRecord* array, int32_t recordSize,
                                                int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t b1,
                                                int32_t b2, int32_t b3, int32_t b4, int32_t b5);
typedef intptr_t __cdecl ZorDllBinaryServices(HGLOBAL context, int32_t buffer, int32_t value, int32_t request);
typedef int32_t __cdecl ZorDllStoreErrorInfo(HGLOBAL context, const char* text);
typedef int32_t __cdecl ZorUncompressBuffer(char* data, int32_t length, int32_t size);
typedef int32_t __cdecl ZorMyVariantStrToNum(const char* name, uint32_t* flags);

/* Handed to every call: the interpreter that is calling and the ways back into it. */
#define ZOR_SERVICES_VERSION 1010
typedef struct ExtenderServices {
    void* Context;          /* locked, for VMalloc and the like */
    ZorValueRecord* Result; /* null unless a function is being called */
    uint32_t Version;
    uint32_t Size;
    ZorDllServices* Services;
    HGLOBAL ContextHandle; /* the first argument of every service */
    HANDLE UserToken;
    HWND MainWindow;
    ZorDllVarHandler* VarHandler;
    ZorDllArrHandler* ArrHandler;
    ZorDllArrayServices* ArrayServices;
    ZorDllStoreErrorInfo* StoreErrorInfo;
    ZorDllBinaryServices* BinaryServices;
    ZorDllVarHandlerW* VarHandlerW;
    ZorDllArrayStrings* ArrayStringsToAnsi;
    ZorDllArrayStrings* ArrayStringsToUnicode;
    ZorDllArraySwapElements* ArraySwapElements;
} ExtenderServices;

/* What interface 1 gets while it enumerates. The word before it holds the version too. */
#define ZOR_SERVICES_VERSION_V1 1003
typedef struct ExtenderServicesV1 {
    uint32_t Version;
    uint32_t Size;
    ZorDllServices* Services;
    HGLOBAL ContextHandle;
    HANDLE UserToken;
    HWND MainWindow;
} ExtenderServicesV1;

#ifndef _WIN64
#pragma pack(pop)
#endif

/* ---- An extender's exports ---- */

/* The names under which they are looked up, in either width. */
#define ZOR_QUERY_NAME "_ZORExtenderQuery@12"
#define ZOR_QUERY_NAME_W "_ZORExtenderQueryW@12"
#define ZOR_ENTRY_NAME "_ZORExtender2@40"
#define ZOR_ENTRY_NAME_W "_ZORExtender2W@40"
#define ZOR_ENTRY_NAME_V1 "_ZORExtender@48"

enum ZorQueryRequest {
    ZOR_QUERY_VERSION = 1,  /* buffer: room for `size` characters of description */
    ZOR_QUERY_INTERFACE = 2 /* buffer: the `size` interfaces on offer, as int32_t; answer one */
};
typedef int32_t __stdcall ZorQuery(int32_t request, void* buffer, int32_t size);

/* The third argument of every call into an extender or a host callback. */
#define ZOR_EXTENDER_MAGIC 0x5A4F5231u

/* Requests to the entry point. Any number from 0 up calls the function of that number. */
enum ZorEntryRequest {
    ZOR_INITIALISE = -1, /* arguments: room for a message of `count` characters; answer below 0 to refuse */
    ZOR_ENUMERATE = -2,  /* arguments: the function record to fill; count: its index; answer 1, or 0 at the end */
    ZOR_TERMINATE = -3,
    ZOR_ENUMERATE_V1 = 98, /* texts 1 to 4: the record, its index, the version word, an ExtenderServicesV1 */
    ZOR_TERMINATE_V1 = 99
};

/* What a function returns when it fails. */
enum ZorFailure {
    ZOR_FAIL_MINOR = -1,
    ZOR_FAIL_MODERATE = -2,
    ZOR_FAIL_SEVERE = -3,
    ZOR_FAIL_RESULT_LOST = -4,
    ZOR_FAIL_CANCELLED = -5,
    ZOR_FAIL_STOPPED = -6,
    ZOR_FAIL_ARRAY = -7
};

/* Delivers a function's result, or with a `code` below 0 its error text. `code` is what the function is
 * about to return; return this instead. */
typedef int32_t __stdcall ZorAnswer(int32_t code, int32_t reserved, ExtenderServices* services, ExtArgRecord* result);
typedef int32_t __stdcall ZorAnswerV2(int32_t code, int32_t reserved, ExtenderServices* services,
                                      ExtArgRecordV2* result);
enum ZorResultTypeV1 { ZOR_V1_INTEGER, ZOR_V1_TEXT, ZOR_V1_FLOAT_AS_TEXT };
typedef int32_t __stdcall ZorAnswerV1(int32_t code, int32_t reserved, ExtenderServices* services, int32_t type,
                                      int32_t integer, const char* text);

/* The entry point of interfaces 4, 5 and 100005, and the host's callback. `instance` is a word of the
 * extender's own, one for each interpreter. */
typedef int32_t __stdcall ZorEntry(HWND hostWindow, HINSTANCE hostModule, uint32_t magic, int32_t request,
                                   ZorAnswer* answer, ExtenderServices* services, uintptr_t* instance,
                                   ExtArgRecord* arguments, int32_t count, ExtArgRecord* scratch);

/* Interfaces 2 and 3. */
typedef int32_t __stdcall ZorEntryV2(HWND hostWindow, HINSTANCE hostModule, uint32_t magic, int32_t request,
                                     ZorAnswerV2* answer, ExtenderServices* services, uintptr_t* instance,
                                     ExtArgRecordV2* arguments, int32_t count, ExtArgRecordV2* scratch);

typedef int32_t __stdcall ZorEntryV1(HWND hostWindow, HINSTANCE hostModule, uint32_t magic, int32_t request,
                                     ZorAnswerV1* answer, ExtenderServices* services, uintptr_t* instance,
                                     const char* text1, const char* text2, const char* text3, const char* text4,
                                     const char* text5);

/* ---- The 32-bit layouts ---- */

#ifdef _WIN64
#define ZOR_PIN(condition) static_assert(1, "")
#else
#define ZOR_PIN(condition) static_assert(condition, #condition)
#endif
#define ZOR_AT(type, field, offset) ZOR_PIN(offsetof(type, field) == (offset))
#define ZOR_SIZE(type, size) ZOR_PIN(sizeof(type) == (size))

/* clang-format off */
ZOR_SIZE(ExtArgRecord, 40); ZOR_AT(ExtArgRecord, Float, 16); ZOR_AT(ExtArgRecord, Integer, 24);
ZOR_AT(ExtArgRecord, Flags, 28); ZOR_AT(ExtArgRecord, Pointer, 32);

ZOR_SIZE(ExtArgRecordV2, 20); ZOR_AT(ExtArgRecordV2, Integer, 8); ZOR_AT(ExtArgRecordV2, DimensionCount, 10);
ZOR_AT(ExtArgRecordV2, CreatorFlag, 11); ZOR_AT(ExtArgRecordV2, Flags, 12); ZOR_AT(ExtArgRecordV2, Pointer, 16);

ZOR_SIZE(ZorValue, 40); ZOR_AT(ZorValue, Float, 16); ZOR_AT(ZorValue, Integer, 24); ZOR_AT(ZorValue, Flags, 28);
ZOR_AT(ZorValue, AnsiText, 32); ZOR_AT(ZorValue, WideText, 36);

ZOR_SIZE(ZorValueRecord, 48); ZOR_AT(ZorValueRecord, SourceElement, 40); ZOR_AT(ZorValueRecord, SourceIndex, 44);
ZOR_AT(ZorValueRecord, SourceTable, 46);

ZOR_SIZE(ZorVariable, 76); ZOR_AT(ZorVariable, Name, 44); ZOR_AT(ZorVariable, IsGlobal, 75);

ZOR_SIZE(ZorArrayElement, 44);
ZOR_SIZE(ZorArray, 36); ZOR_AT(ZorArray, DimensionCount, 20); ZOR_AT(ZorArray, CreatorFlag, 21);
ZOR_AT(ZorArray, Data, 24); ZOR_AT(ZorArray, ElementCount, 28); ZOR_AT(ZorArray, DataSize, 32);

ZOR_SIZE(ZorArrayInfo, 32); ZOR_AT(ZorArrayInfo, DimensionCount, 20); ZOR_AT(ZorArrayInfo, CreatorFlag, 21);
ZOR_AT(ZorArrayInfo, ElementCount, 24); ZOR_AT(ZorArrayInfo, DataSize, 28);

ZOR_SIZE(KeywordRecord, 56); ZOR_AT(KeywordRecord, Kind, 4); ZOR_AT(KeywordRecord, Signature, 8);
ZOR_AT(KeywordRecord, Value, 16); ZOR_AT(KeywordRecord, NameLength, 20); ZOR_AT(KeywordRecord, Name, 22);

ZOR_AT(ExtenderFunctionRecordW, Kind, 4); ZOR_AT(ExtenderFunctionRecordW, Signature, 8);
ZOR_AT(ExtenderFunctionRecordW, Value, 16); ZOR_AT(ExtenderFunctionRecordW, NameLength, 20);
ZOR_AT(ExtenderFunctionRecordW, Name, 22);

ZOR_AT(ExtenderFunctionRecordV1, Kind, 2); ZOR_AT(ExtenderFunctionRecordV1, Value, 4);
ZOR_AT(ExtenderFunctionRecordV1, NameLength, 8); ZOR_AT(ExtenderFunctionRecordV1, Name, 10);

ZOR_SIZE(ExtenderServices, 68); ZOR_AT(ExtenderServices, Result, 4); ZOR_AT(ExtenderServices, Version, 8);
ZOR_AT(ExtenderServices, Size, 12); ZOR_AT(ExtenderServices, Services, 16); ZOR_AT(ExtenderServices, ContextHandle, 20);
ZOR_AT(ExtenderServices, UserToken, 24); ZOR_AT(ExtenderServices, MainWindow, 28);
ZOR_AT(ExtenderServices, VarHandler, 32); ZOR_AT(ExtenderServices, ArrHandler, 36);
ZOR_AT(ExtenderServices, ArrayServices, 40); ZOR_AT(ExtenderServices, StoreErrorInfo, 44);
ZOR_AT(ExtenderServices, BinaryServices, 48); ZOR_AT(ExtenderServices, VarHandlerW, 52);
ZOR_AT(ExtenderServices, ArrayStringsToAnsi, 56); ZOR_AT(ExtenderServices, ArrayStringsToUnicode, 60);
ZOR_AT(ExtenderServices, ArraySwapElements, 64);

ZOR_SIZE(ExtenderServicesV1, 24); ZOR_AT(ExtenderServicesV1, Size, 4); ZOR_AT(ExtenderServicesV1, Services, 8);
ZOR_AT(ExtenderServicesV1, ContextHandle, 12); ZOR_AT(ExtenderServicesV1, UserToken, 16);
ZOR_AT(ExtenderServicesV1, MainWindow, 20);
/* clang-format on */

#ifdef __cplusplus
}
#endif

#endif
