// The callbacks through which a function of an extender or of the host delivers its result.
#pragma once

#include "zor/extender.h"

namespace zor {

extern "C" ZorAnswer VevirAnswer;
ZorAnswerV2 ExtenderResultV2;
ZorAnswerV1 ExtenderResultV1;

}  // namespace zor
