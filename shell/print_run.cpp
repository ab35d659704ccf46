// PENDING: print run
#include "shell/notebook.h"
namespace casepad {
void print_notebooks() {}
}  // namespace casepad
