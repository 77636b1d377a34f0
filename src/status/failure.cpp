// PLACEHOLDER until failure reporting lands: just enough to link.
#include "status/failure.h"
#include "platform/platform.h"
namespace tallyvane {
void FatalStop(FailureKind, ExitCode code, const BoundedText<60>&) { platform::ExitProcess(static_cast<std::uint8_t>(code)); }
void IoFailure(std::uint8_t, const BoundedText<20>& n) { FatalStop(FailureKind::kIoError, ExitCode::kFileError, n); }
void AbortCheck() {}
}
