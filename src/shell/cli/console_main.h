// The console installer's whole run, over the file system it is given.
#pragma once

#include "files/files.h"

namespace starcz {

// Usage, the install and its exit status: 0 done, 1 an error stopped the
// run, 2 the folder holds no game (or a usage error).
int console_main(int argc, char** argv, files::FileSystem& fs);

}  // namespace starcz
