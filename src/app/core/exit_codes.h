#pragma once
// The process exit codes, one meaning each.

#include "base/error.h"

namespace quorbel {

enum ExitCode : int {
    kExitDone = 0,           // done as asked
    kExitRefused = 1,        // refused to run under Windows or DesqView
    kExitUsage = 2,          // bad options or a bad machine profile
    kExitNoDrive = 3,        // the drive did not answer IDENTIFY
    kExitCmosRefused = 4,    // the CMOS checksum was already wrong: nothing written
    kExitFailure = 5,        // anything else: a device, port or file that failed
};

/// The exit code for an error of `kind`.
constexpr ExitCode exit_code_for(ErrorKind kind)
{
    switch (kind) {
    case ErrorKind::BadInput:
        return kExitUsage;
    case ErrorKind::AbsentDrive:
        return kExitNoDrive;
    case ErrorKind::CmosChecksum:
        return kExitCmosRefused;
    case ErrorKind::Io:
    case ErrorKind::Permission:
    case ErrorKind::Busy:
        break;
    }
    return kExitFailure;
}

}
