// The controls of the DEBUG dialog.
#pragma once

#define IDC_DEBUG_RUN 3
#define IDC_DEBUG_SHOW 4
#define IDC_DEBUG_LAST_LINE 10
#define IDC_DEBUG_OUTCOME 11
#define IDC_DEBUG_ERROR 12
#define IDC_DEBUG_NEXT_LINE 13
#define IDC_DEBUG_VARIABLE 14
#define IDC_DEBUG_NEXT_LABEL 201
