// PENDING: terminal wiring
#include "shell/notebook.h"
int main() { return casepad::casepad_main(); }
