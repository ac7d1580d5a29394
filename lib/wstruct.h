// Form windows. Not built yet: no window is a form window until they are,
// so wstruct_cmd is never reached and takes nothing.
#pragma once
#include "lib/wtypes.h"

namespace win {

int wstruct_cmd(WIND* w, CMD cmd);

}  // namespace win
