#include "lib/wstruct.h"

namespace win {

int wstruct_cmd(WIND*, CMD) { return 0; }

}  // namespace win
