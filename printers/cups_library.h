// libcups, loaded the first time a CUPS port is used rather than at program
// start: it brings some thirty shared libraries with it, and most runs never
// print through CUPS.
#pragma once

#if CASEPAD_HAVE_CUPS
#include <cups/cups.h>

#include <memory>
#include <span>
#include <string>

namespace casepad {

// Every libcups function the CUPS ports call, one table entry each.  None
// reads the lpoptions files: those that do (cupsCreateJob, cupsGetDests,
// cupsGetNamedDest) read them with blocking reads that nothing bounds.
// Nor does any read client.conf: the program hands libcups its settings as
// it loads it (cups_client_settings.h), and libcups's defaults, which
// would read the files the same way, are then never looked for.
#define CASEPAD_CUPS_FUNCTIONS(X) \
    X(cupsDoRequest)              \
    X(cupsEncodeOptions2)         \
    X(cupsEncryption)             \
    X(cupsEnumDests)              \
    X(cupsFinishDocument)         \
    X(cupsFreeOptions)            \
    X(cupsGetOption)              \
    X(cupsLastError)              \
    X(cupsLastErrorString)        \
    X(cupsParseOptions)           \
    X(cupsServer)                 \
    X(cupsSetEncryption)          \
    X(cupsSetPasswordCB2)         \
    X(cupsSetServer)              \
    X(cupsSetUser)                \
    X(cupsStartDocument)          \
    X(cupsUser)                   \
    X(cupsWriteRequestData)       \
    X(httpAssembleURIf)           \
    X(httpClearFields)            \
    X(httpClose)                  \
    X(httpConnect2)               \
    X(httpError)                  \
    X(httpFlush)                  \
    X(httpGetFd)                  \
    X(httpGetField)               \
    X(httpGetHostname)            \
    X(httpGetRemaining)           \
    X(httpGetState)               \
    X(httpPost)                   \
    X(httpRead2)                  \
    X(httpReconnect2)             \
    X(httpSeparateURI)            \
    X(httpSetField)               \
    X(httpSetLength)              \
    X(httpSetTimeout)             \
    X(httpStatus)                 \
    X(httpUpdate)                 \
    X(httpWrite2)                 \
    X(ippAddString)               \
    X(ippAddStrings)              \
    X(ippDelete)                  \
    X(ippErrorString)             \
    X(ippFindAttribute)           \
    X(ippFirstAttribute)          \
    X(ippGetBoolean)              \
    X(ippGetCollection)           \
    X(ippGetCount)                \
    X(ippGetGroupTag)             \
    X(ippGetInteger)              \
    X(ippGetName)                 \
    X(ippGetStatusCode)           \
    X(ippGetString)               \
    X(ippLength)                  \
    X(ippNew)                     \
    X(ippNewRequest)              \
    X(ippNextAttribute)           \
    X(ippPort)                    \
    X(ippRead)                    \
    X(ippReadIO)                  \
    X(ippSetPort)                 \
    X(ippSetState)                \
    X(ippWrite)                   \
    X(pwgMediaForLegacy)          \
    X(pwgMediaForPPD)             \
    X(pwgMediaForPWG)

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

// An IPP message of the loaded library's, deleted through it.
struct IppFree {
    void operator()(ipp_t* ipp) const { cups_library()->ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppFree>;

// One attribute's string values, comma separated; empty for none.
std::string ipp_joined(ipp_attribute_t* attr);

// A Get-Job-Attributes request for job `job_id`, by this user, for the
// attributes named in `wanted`.
ipp_t* ipp_job_attributes_request(int job_id, std::span<const char* const> wanted);

}  // namespace casepad

#endif
