#include "screenshot/spare_memory.h"

#include <malloc.h>

namespace tessaloom::screenshot {

void give_back_spare_memory() { malloc_trim(0); }

}  // namespace tessaloom::screenshot
