/* The About box of QRCORE32.dll, for hosts that want one. Plain C. */
#ifndef ZOR_ABOUT_H
#define ZOR_ABOUT_H

#include "zor/host.h"

#ifdef __cplusplus
extern "C" {
#endif

enum ZorAboutRequest {
    ZOR_ABOUT_BANNER = 0,      /* keeps the texts and shows them for a few seconds, without a button */
    ZOR_ABOUT_KEEP_TEXTS = 1,  /* keeps the texts and shows nothing */
    ZOR_ABOUT_BOX = 3,         /* keeps the texts and shows them until OK is pressed */
    ZOR_ABOUT_BOX_AS_KEPT = 10 /* the same with the texts that were kept last */
};

/* The type of the export DoDllAbout. `context` is the locked context block. Gives 1 when the box was shown. */
typedef int32_t __cdecl ZorDoDllAbout(void* context, HWND owner, int32_t request, const char* product,
                                      const char* unused1, const char* unused2, const char* notice);

#ifdef __cplusplus
}
#endif

#endif
