// The control ids of the templates in dialogs.rc. Programs that drive these dialogs rely on them.
#pragma once

#define IDC_ASK_PROMPT 11
#define IDC_ASK_TEXT 12
#define IDC_ASK_LIST 101

#define IDC_ERROR_LABEL 100
#define IDC_ERROR_SCRIPT 101
#define IDC_ERROR_MESSAGE 102
#define IDC_ERROR_PLACE 110
#define IDC_ERROR_CONTAINER 111
#define IDC_ERROR_LINE 120
#define IDC_ERROR_VERSION 130
#define IDC_ERROR_MORE 131
#define IDC_ERROR_TRACEBACK 132
#define IDC_ERROR_WEB_PAGE 140
#define IDC_TRACEBACK_LIST 101

#define IDC_ABOUT_NOTICE 10
#define IDC_ABOUT_PRODUCT 500
#define IDC_ABOUT_VERSION 501
