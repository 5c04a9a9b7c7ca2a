// The controls of the dialog FILEWARN. Its Overwrite button is IDOK.
#pragma once

#define IDC_OVERWRITE_ALL 101
#define IDC_USE_OLDER 102
#define IDC_SKIP 103
#define IDC_USE_NEWER 104
#define IDC_USE_OLDER_ALL 105
#define IDC_USE_NEWER_ALL 106
#define IDC_TARGET_NAME 107
#define IDC_TARGET_DETAILS 108
#define IDC_SOURCE_LABEL 109
#define IDC_TARGET_LABEL 110
#define IDC_SOURCE_NAME 111
#define IDC_SOURCE_DETAILS 112
