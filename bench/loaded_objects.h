#pragma once

#include <link.h>

namespace bench {

// How many shared objects this process has loaded (the program itself not counted).
inline int loadedSharedObjects() {
  int count = 0;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') ++*static_cast<int*>(data);
        return 0;
      },
      &count);
  return count;
}

}  // namespace bench
