/* Menus whose items run script code, built from a menu file. Plain C; see docs/menu-files.md.
 *
 * Every function takes the handle of a prepared interpreter's context block. The DLL keeps nothing
 * between calls except the help texts, which are variables of that interpreter. */
#ifndef ZOR_MENU_H
#define ZOR_MENU_H

#include "zor/host.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One for each menu file. The host sets FileName and SetIndex; LoadStandardMenu does the rest. */
typedef struct MenuLoadState {
    uint16_t FileDate, FileTime; /* of the last write, in DOS form */
    char FileName[280];          /* replaced by the path that was opened */
    uint16_t LastId;             /* of the last command item */
    uint16_t SetIndex;           /* 0 for the host's first file, whose loading empties the hot-key table */
} MenuLoadState;

#define ZOR_MAX_HOT_KEYS 100

/* Key: an upper-case character, or 0x1000 and a virtual-key code; with 0x2000 Alt, 0x4000 Ctrl, 0x8000 Shift. */
typedef struct HotKeyEntry {
    uint16_t Key;
    uint16_t Command;
} HotKeyEntry;

typedef struct HotKeyTable {
    uint8_t HostData[16];
    int32_t Count;
    HotKeyEntry Entries[ZOR_MAX_HOT_KEYS];
} HotKeyTable;

/* The kind of menu to make. Any other value is a menu of the host's, to which the items are added. */
#define ZOR_MENU_POPUP ((HMENU)0)
#define ZOR_MENU_BAR ((HMENU)1)

/* From ParseStandardMenu: the file has changed, the user has been told, and the host is to reload its menus. */
#define ZOR_MENU_CHANGED ((HGLOBAL)(intptr_t)-1)

/* What MenuSelectProcessing has put into the buffer. */
enum ZorMenuHelp {
    ZOR_HELP_FAILED = -1,
    ZOR_HELP_MENU_CLOSED = 0,
    ZOR_HELP_FOUND = 1,
    ZOR_HELP_SYSTEM_ITEM = 2, /* this and the next two: a text made from the item's own */
    ZOR_HELP_POPUP = 3,
    ZOR_HELP_FOREIGN_ITEM = 4,
    ZOR_HELP_NOTHING = 5
};

/* The types of the exports of the same names. `caption` is the title of their error boxes. */

/* Null when the file cannot be read. After a malformed line, the menu as far as it was built. */
typedef HMENU __cdecl ZorLoadStandardMenu(HGLOBAL context, HWND owner, uint16_t firstId, int32_t highestId,
                                          MenuLoadState* state, const char* caption, HotKeyTable* hotKeys, HMENU kind);

/* The code of the item `id`, or with `initialCode` that before the first title, in a movable block for
 * ProcessDaBatBuffer, which the host frees. Null when there is none; or ZOR_MENU_CHANGED. */
typedef HGLOBAL __cdecl ZorParseStandardMenu(HGLOBAL context, HWND owner, uint16_t id, int32_t initialCode,
                                             uint16_t firstId, int32_t unused, const MenuLoadState* state,
                                             const char* caption);

/* For WM_MENUSELECT; gives a ZorMenuHelp. With `inGivenMenu` a command is looked for in the message's
 * menu and not in the window's. */
typedef int32_t __cdecl ZorMenuSelectProcessing(HGLOBAL context, HWND window, WPARAM wParam, LPARAM lParam,
                                                uint16_t firstId, uint16_t lastId, char* buffer, uint16_t size,
                                                const MenuLoadState* state, int32_t inGivenMenu);

/* For WM_KEYDOWN and WM_CHAR: 1 for a hot key, whose WM_COMMAND is then posted to an enabled `window`. */
typedef int32_t __cdecl ZorHotKeyCheck(HGLOBAL context, HWND window, UINT message, WPARAM key,
                                       const HotKeyTable* hotKeys);

#ifdef __cplusplus
}
#endif

#endif
