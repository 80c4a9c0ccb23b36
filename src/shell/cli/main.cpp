// star-cz-cli: the console program on the system's own files.
#include "compat/one_heap.h"
#include "files/files.h"
#include "shell/cli/console_main.h"

int main(int argc, char** argv) {
  starcz::use_one_heap();
  return starcz::console_main(argc, argv, starcz::files::native());
}
