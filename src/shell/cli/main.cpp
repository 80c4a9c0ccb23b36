// star-cz-cli: the console program on the system's own files.
#include "files/files.h"
#include "shell/cli/console_main.h"

int main(int argc, char** argv) {
  return starcz::console_main(argc, argv, starcz::files::native());
}
