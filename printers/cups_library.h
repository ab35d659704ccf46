// libcups, loaded the first time a CUPS port is used rather than at program
// start: it brings some thirty shared libraries with it, and most runs never
// print through CUPS.
#pragma once

#if CASEPAD_HAVE_CUPS
#include <cups/cups.h>

namespace casepad {

// Every libcups function the CUPS ports call, one table entry each.
#define CASEPAD_CUPS_FUNCTIONS(X)                                                                       \
    X(cupsCancelJob2) X(cupsCopyDestInfo) X(cupsCreateJob) X(cupsDoRequest) X(cupsEncryption) X(cupsFinishDocument)         \
    X(cupsFindDestDefault) X(cupsFreeDestInfo) X(cupsFreeDests) X(cupsGetNamedDest) X(cupsGetOption) X(cupsServer) X(cupsSetPasswordCB2)           \
    X(cupsStartDocument) X(cupsUser) X(cupsWriteRequestData) X(httpAssembleURIf) X(httpClose)           \
    X(httpConnect2) X(httpError) X(httpGetFd) X(httpSetTimeout) X(ippAddString) X(ippAddStrings) X(ippDelete)        \
    X(ippFindAttribute) X(ippFirstAttribute) X(ippGetBoolean) X(ippGetCollection) X(ippGetCount) X(ippGetGroupTag)          \
    X(ippGetInteger) X(ippGetName) X(ippGetStatusCode) X(ippGetString) X(ippNewRequest)                 \
    X(ippNextAttribute) X(ippPort) X(pwgMediaForLegacy) X(pwgMediaForPPD)

// The functions under their libcups names, with their libcups signatures.
struct CupsLibrary {
#define CASEPAD_CUPS_POINTER(name) decltype(&::name) name = nullptr;
    CASEPAD_CUPS_FUNCTIONS(CASEPAD_CUPS_POINTER)
#undef CASEPAD_CUPS_POINTER
};

// libcups.so.2, loaded on the first call and kept for the program; nullptr
// when it cannot be loaded or lacks one of the functions, which the ports
// take for a machine without a CUPS server.
const CupsLibrary* cups_library();

}  // namespace casepad

#endif
