// Linked into the generators on Windows: their standard output carries the
// same bytes as on other systems (LF line ends), not the C library's CR LF.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace {

struct BinaryStdout {
  BinaryStdout() { _setmode(_fileno(stdout), _O_BINARY); }
} binary_stdout;

}  // namespace
